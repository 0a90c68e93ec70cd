// The reference of the routing benchmark: find-my-way with the same templates.
//   node find-my-way-bench.js <routes.json> <requests.json>   prints "seconds <s>" (best of five passes after a warm-up)
// routes.json: [[method, path with :name parameters], …]; requests.json: [[method, path], …].
const fs = require("fs");
const FindMyWay = require("find-my-way");

const [routesPath, requestsPath] = process.argv.slice(2);
const routes = JSON.parse(fs.readFileSync(routesPath, "utf8"));
const requests = JSON.parse(fs.readFileSync(requestsPath, "utf8"));
const router = FindMyWay();
routes.forEach(([method, path], index) => router.on(method, path, () => index));

function pass() {
    let found = 0;
    for (const [method, path] of requests) {
        if (router.find(method, path))
            found += 1;
    }
    return found;
}

pass();
let best = Infinity;
let found = 0;
for (let round = 0; round < 5; round += 1) {
    const start = process.hrtime.bigint();
    found = pass();
    best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e9);
}
console.log(`seconds ${best}`);
console.log(`found ${found}`);
