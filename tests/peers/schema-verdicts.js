// Prints ajv's verdict on every row of the schema cases: a JSON array with one entry per group,
// each an array of booleans (null for groups outside the JSON Schema 2020-12 dialect).
// Usage: node schema-verdicts.js <schema-cases.json>
const fs = require("fs");
const Ajv2020 = require("ajv/dist/2020").default;
const addFormats = require("ajv-formats").default;

const cases = JSON.parse(fs.readFileSync(process.argv[2], "utf8"));
const verdicts = cases.groups.map((group) => {
    if (group.dialect !== "3.1")
        return null;
    const ajv = new Ajv2020({ allErrors: true, strict: false });
    addFormats(ajv);
    const schemas = Object.assign({ S: group.schema }, group.schemas || {});
    const validate = ajv.compile({ $ref: "#/components/schemas/S", components: { schemas } });
    return group.rows.map((row) => validate(row.data));
});
process.stdout.write(JSON.stringify(verdicts));
