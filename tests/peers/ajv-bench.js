// The reference of the request-body check benchmark: JSON.parse and an ajv (2020-12, all errors,
// ajv-formats) validation of every body, the compile not timed.
//   node ajv-bench.js <schemas.json> <bodies.json>   prints "seconds <s>" (best of five passes after a warm-up)
// schemas.json: {"root": <component name>, "schemas": {...}}; bodies.json: an array of body texts.
const fs = require("fs");
const Ajv2020 = require("ajv/dist/2020").default;
const addFormats = require("ajv-formats").default;

const [schemasPath, bodiesPath] = process.argv.slice(2);
const { root, schemas } = JSON.parse(fs.readFileSync(schemasPath, "utf8"));
const bodies = JSON.parse(fs.readFileSync(bodiesPath, "utf8"));
const ajv = new Ajv2020({ allErrors: true, strict: false });
addFormats(ajv);
const validate = ajv.compile({ $ref: `#/components/schemas/${root}`, components: { schemas } });

function pass() {
    let failures = 0;
    for (const body of bodies) {
        if (!validate(JSON.parse(body)))
            failures += validate.errors.length > 0 ? 1 : 0;
    }
    return failures;
}

pass();
let best = Infinity;
let failures = 0;
for (let round = 0; round < 5; round += 1) {
    const start = process.hrtime.bigint();
    failures = pass();
    best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e9);
}
console.log(`seconds ${best}`);
console.log(`failing ${failures}`);
