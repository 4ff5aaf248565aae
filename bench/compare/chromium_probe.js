// Runs last in the page: reading offsetHeight forces style and layout of the
// whole document, so the clock stops only once everything is laid out. The
// result replaces the page, which keeps --dump-dom's output a single line.
(function () {
  var height = document.body.offsetHeight;
  var now = performance.now();
  var parse = now - (window.qpParseStart || 0);
  document.documentElement.innerHTML =
    '<body><pre>QPBENCH nav_ms=' + now.toFixed(1) + ' parse_ms=' + parse.toFixed(1) +
    ' height=' + height + '</pre></body>';
})();
