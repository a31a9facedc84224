// Bench-only peer: the page engine's WebAssembly core (the SIMD LSTM build the
// web view picks) in Node, with the same language data, LSTM only, warmed by
// one recognition. Shows what the same WebAssembly costs in another engine.
// Prints the median time and the median CPU time of the timed runs
// (milliseconds, on the first line), then the text of the last run.
// Usage: node ocr_wasm_node_peer.cjs core.js eng.traineddata image.png [runs]
"use strict";
const fs = require("fs");

const [corePath, dataPath, imagePath, runsArg] = process.argv.slice(2);
const runs = Math.max(1, Number(runsArg) || 5);
const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

require(corePath)({ TesseractProgress() {} }).then((core) => {
  core.FS.writeFile("/eng.traineddata", fs.readFileSync(dataPath));
  const api = new core.TessBaseAPI();
  if (api.Init(null, "eng", 1) === -1) throw new Error("the engine did not start");
  const png = fs.readFileSync(imagePath);
  const recognise = () => {
    core.FS.writeFile("/input", png);
    api.SetImageFile(1, 0);
    const start = performance.now();
    const cpuStart = process.cpuUsage();
    api.Recognize(null);
    const text = api.GetUTF8Text();
    const cpu = process.cpuUsage(cpuStart);
    return { ms: performance.now() - start, cpu: (cpu.user + cpu.system) / 1000, text };
  };
  recognise();
  const samples = Array.from({ length: runs }, recognise);
  const line = `${median(samples.map((s) => s.ms)).toFixed(1)} ${median(samples.map((s) => s.cpu)).toFixed(1)}`;
  process.stdout.write(`${line}\n${samples[samples.length - 1].text}`);
});
