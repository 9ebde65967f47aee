// Programs run under node (tests, the asset generator, hoofbeat_node) see node's environment,
// as a native program sees its own (emscripten otherwise gives them a fixed one).
var Module = typeof Module !== 'undefined' ? Module : {};
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (var key in process.env) ENV[key] = process.env[key];
});
