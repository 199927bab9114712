// Linked in front of the programs that run under node (the headless runner and the test
// programs): they see node's environment variables as a desktop program sees its own, and a
// temp folder of their own, since every wasm program has the same process id and tests name
// their scratch folders by it. The folder goes again when the program ends.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var os = require('os'), fs = require('fs'), path = require('path');
  for (var name in process.env) ENV[name] = process.env[name];
  var scratch = fs.mkdtempSync(path.join(process.env.TMPDIR || os.tmpdir(), 'getaway-wasm-'));
  ENV['TMPDIR'] = scratch;
  process.on('exit', function () {
    try { fs.rmSync(scratch, { recursive: true, force: true }); } catch (e) { /* best effort */ }
  });
});
