// Drives kelvortrevix-mcp with the official MCP SDK client over stdio, from a plan given as
// JSON in argv[2]: {command, args, env, clientInfo, calls: [{name, arguments, abortAfterMs}]}.
// Prints one JSON object: the server's info, instructions, tools and each call's outcome.
const { Client } = require('@modelcontextprotocol/sdk/client/index.js');
const { StdioClientTransport } = require('@modelcontextprotocol/sdk/client/stdio.js');

async function main() {
  const plan = JSON.parse(process.argv[2]);
  const transport = new StdioClientTransport({
    command: plan.command, args: plan.args || [], env: plan.env || {}, stderr: 'pipe',
  });
  let stderr = '';
  const client = new Client(plan.clientInfo || { name: 'sdk-test', version: '1.0.0' }, { capabilities: {} });
  const connecting = client.connect(transport);
  if (transport.stderr) transport.stderr.on('data', (chunk) => { stderr += chunk.toString(); });
  await connecting;
  const out = {
    serverVersion: client.getServerVersion(),
    instructions: client.getInstructions(),
    capabilities: client.getServerCapabilities(),
    tools: (await client.listTools()).tools,
    results: [],
  };
  const pending = (plan.calls || []).map(async (call) => {
    const controller = new AbortController();
    if (call.abortAfterMs !== undefined) setTimeout(() => controller.abort(), call.abortAfterMs);
    const started = Date.now();
    try {
      const args = { name: call.name };
      if (call.arguments !== undefined) args.arguments = call.arguments;
      const result = await client.callTool(args, undefined, { signal: controller.signal, timeout: 120000 });
      return { ok: true, result, ms: Date.now() - started };
    } catch (error) {
      return { ok: false, error: String(error && error.message || error), code: error && error.code, ms: Date.now() - started };
    }
  });
  out.results = await Promise.all(pending);
  await client.close();
  out.stderr = stderr;
  process.stdout.write(JSON.stringify(out));
}

main().catch((error) => { process.stderr.write(String(error && error.stack || error)); process.exit(1); });
