/*
 * Produces the JavaScript the GTK shell runs in its webviews. bridge_script gives the page-side
 * bridge with its window label filled in, name_script names a bridge that started unnamed, and
 * dispatch_script hands one event to the page's listeners. The bridge installs itself at most once
 * per page, because a second run finds window.__QUORVANE__ and returns, and only where the webkit
 * invoke message handler exists. It defines __QUORVANE_DISPATCH__ and __QUORVANE_NAME__ as
 * non-writable window properties, the entry points the other two scripts call. Every string put
 * into script text is written with Json::dump, so it lands as a quoted, escaped JSON string
 * literal.
 */
#include "shell/gtk/bridge_script.h"

#include "base/json.h"

namespace qv::shell::gtk {
namespace {

// Replies arrive as {j: JSON text}, {v: text} or {x: error JSON text}; the
// error value (a string, or an object for coded errors) is rejected as is. A
// reply with byte arrays arrives as {j, m, b}: each array is a Base64 text in
// b, and a text of j starting with the marker m names its place, where the
// page gets it as a Uint8Array.
// Arguments travel as JSON text (typed arrays as plain arrays, large byte
// views apart in Base64 under a marker, {args, m, b}); a bare ArrayBuffer or
// typed array is sent as a raw byte payload, the JSON text of its byte array.
// Only text crosses, so the core decodes it within limits.
constexpr const char* kBridge = R"JS((function () {
  'use strict';
  if (window.__QUORVANE__) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  if (!handlers || !handlers.invoke) return;
  // Empty while the window is kept ready for later use; it is named once.
  let label = __QV_LABEL__;
  const listeners = new Map();
  let nextId = 1;

  // Integer typed arrays (an image's bytes) are set aside while the rest is
  // written and go in afterwards as text of their own: turning them into
  // arrays in the replacer would have it called once for every byte. Bytes
  // are written through a table of their digits, several times faster than a
  // join. Other views are written as arrays, as before.
  const byteView = (v) => v instanceof Uint8Array || v instanceof Uint8ClampedArray;
  const integerView = (v) =>
    byteView(v) || v instanceof Int8Array || v instanceof Uint16Array || v instanceof Int16Array ||
    v instanceof Uint32Array || v instanceof Int32Array;
  const DIGITS = new Uint8Array(256 * 4);
  const DIGIT_COUNT = new Uint8Array(256);
  for (let i = 0; i < 256; i++) {
    const s = i + ',';
    DIGIT_COUNT[i] = s.length;
    for (let k = 0; k < s.length; k++) DIGITS[i * 4 + k] = s.charCodeAt(k);
  }
  const numbersText = (view) => {
    if (!byteView(view)) return '[' + Array.prototype.join.call(view, ',') + ']';
    const out = new Uint8Array(view.length * 4 + 2);
    out[0] = 91;
    let n = 1;
    for (let i = 0; i < view.length; i++) {
      const b = view[i], at = b * 4;
      out[n] = DIGITS[at];
      out[n + 1] = DIGITS[at + 1];
      out[n + 2] = DIGITS[at + 2];
      out[n + 3] = DIGITS[at + 3];
      n += DIGIT_COUNT[b];
    }
    if (view.length) n--;
    out[n++] = 93;
    return new TextDecoder().decode(out.subarray(0, n));
  };
  // Byte views of at least APART bytes (an image) leave the argument text of
  // an invoke: each crosses as Base64 and the text holds a marker string in
  // its place, so the core neither parses nor the page writes four digits a
  // byte. Elsewhere, and for smaller views, they are written as arrays.
  const APART = 65536;
  const base64Of = (view) => {
    const bytes = new Uint8Array(view.buffer, view.byteOffset, view.byteLength);
    if (typeof bytes.toBase64 === 'function') return bytes.toBase64();
    let binary = '';
    for (let i = 0; i < bytes.length; i += 32768) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
    return btoa(binary);
  };
  const write = (value, apart) => {
    const views = [];
    const sent = [];
    const nonce = Math.random().toString(36).slice(2);
    const mark = '\u0000bytes:' + nonce + ':';
    const sentMark = 'bytes:' + nonce + ':';
    const text = JSON.stringify(value, (key, v) => {
      if (!ArrayBuffer.isView(v)) return v;
      if (!integerView(v)) return Array.from(v);
      if (apart && byteView(v) && v.length >= APART) {
        sent.push(base64Of(v));
        return sentMark + (sent.length - 1);
      }
      views.push(v);
      return mark + (views.length - 1);
    });
    let out = text;
    if (views.length !== 0 && text !== undefined) {
      const parts = [];
      let from = 0;
      views.forEach((view, i) => {
        const at = text.indexOf(JSON.stringify(mark + i), from);
        parts.push(text.slice(from, at), numbersText(view));
        from = at + JSON.stringify(mark + i).length;
      });
      parts.push(text.slice(from));
      out = parts.join('');
    }
    return sent.length ? { text: out, marker: sentMark, arrays: sent } : { text: out };
  };
  const stringify = (value) => write(value, false).text;
  // A byte array of a large reply arrives as Base64 and goes back in place as
  // the bytes themselves (a Uint8Array): an array of a million numbers costs
  // the page tens of megabytes of fresh memory and a walk over every element.
  const bytesOf = (base64) => {
    if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(base64);
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  };
  const has = (o, k) => Object.prototype.hasOwnProperty.call(o, k);
  const unwrap = (reply) => {
    if (!reply) return null;
    if (has(reply, 'x')) throw JSON.parse(reply.x);
    if (has(reply, 'b')) {
      // Byte arrays came apart from the text, each in Base64: back in place
      // as byte arrays holding what the text's arrays of numbers held.
      return JSON.parse(reply.j, (key, value) =>
        typeof value === 'string' && value.startsWith(reply.m) ? bytesOf(reply.b[Number(value.slice(reply.m.length))]) : value);
    }
    if (has(reply, 'j')) return JSON.parse(reply.j);
    return reply.v;
  };
  const post = (channel, message) => {
    try {
      return Promise.resolve(handlers[channel].postMessage(message));
    } catch (e) {
      return Promise.reject(String((e && e.message) || e));
    }
  };

  function invoke(cmd, args) {
    let message;
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      const bytes = args instanceof ArrayBuffer ? new Uint8Array(args)
                                                : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
      message = { cmd: String(cmd), raw: numbersText(bytes) };
    } else {
      let written;
      try {
        written = write(args === undefined || args === null ? {} : args, true);
      } catch (e) {
        return Promise.reject(String((e && e.message) || e));
      }
      message = { cmd: String(cmd), args: written.text };
      if (written.arrays) {
        message.m = written.marker;
        message.b = written.arrays;
      }
    }
    return post('invoke', message).then(unwrap);
  }

  function add(event, handler, once) {
    if (typeof handler !== 'function') return Promise.reject('handler must be a function');
    const id = nextId++;
    listeners.set(id, { event: String(event), handler, once });
    return Promise.resolve(() => listeners.delete(id));
  }
  function unlisten(event, handler) {
    for (const [id, l] of listeners) {
      if (l.event === String(event) && (handler === undefined || l.handler === handler)) listeners.delete(id);
    }
  }
  function dispatch(event, payload, source) {
    for (const [id, l] of Array.from(listeners)) {
      if (l.event !== event || !listeners.has(id)) continue;
      if (l.once) listeners.delete(id);
      try {
        l.handler({ event, payload, source, id });
      } catch (e) {
        console.error('[bridge] listener for ' + event + ' failed', e);
      }
    }
  }
  const payloadText = (payload) => stringify(payload === undefined ? null : payload);
  const emit = (event, payload) => post('emit', { event: String(event), payload: payloadText(payload) }).then(() => {});
  const emitTo = (target, event, payload) =>
    post('emit', { target: String(target), event: String(event), payload: payloadText(payload) }).then(() => {});

  Object.defineProperty(window, '__QUORVANE_DISPATCH__', { value: dispatch });
  Object.defineProperty(window, '__QUORVANE_NAME__', {
    value: (name) => {
      if (label === '') label = String(name);
    },
  });
  Object.defineProperty(window, '__QUORVANE__', {
    value: Object.freeze({
      get label() {
        return label;
      },
      invoke,
      listen: (event, handler) => add(event, handler, false),
      once: (event, handler) => add(event, handler, true),
      unlisten,
      emit,
      emitTo,
    }),
  });
  // A hidden window's page gets no animation frames from the engine, yet pages
  // boot hidden and wait for a frame or two (the main page reports ready after
  // two). While hidden, a timer answers such waits, all requests of one tick
  // in one frame; a frame asked for from inside a few nested timer frames is
  // an animation loop, and that waits for the engine's frame once the window
  // shows, so a page sitting in the tray costs nothing.
  const nativeFrame = window.requestAnimationFrame.bind(window);
  const nativeCancel = window.cancelAnimationFrame.bind(window);
  const hiddenChain = 3;
  let waiting = new Map();
  let timer = 0;
  let depth = 0;
  let nextFrame = 0x40000000;
  const runFrame = () => {
    timer = 0;
    const due = waiting;
    waiting = new Map();
    const now = performance.now();
    for (const frame of due.values()) {
      depth = frame.depth;
      try {
        frame.callback(now);
      } catch (e) {
        setTimeout(() => { throw e; });
      }
    }
    depth = 0;
  };
  window.requestAnimationFrame = (callback) => {
    if (document.visibilityState !== 'hidden' || depth >= hiddenChain) return nativeFrame(callback);
    const id = nextFrame++;
    waiting.set(id, { callback, depth: depth + 1 });
    if (!timer) timer = setTimeout(runFrame, 16);
    return id;
  };
  window.cancelAnimationFrame = (id) => {
    if (waiting.delete(id)) return;
    nativeCancel(id);
  };
  // The pages tell the platform from the navigator: this shell answers Windows.
  try {
    Object.defineProperty(Navigator.prototype, 'platform', { get: () => 'Win32', configurable: true });
  } catch (e) {}
})();
)JS";

}  // namespace

// Copies the template and puts the label in place of its single placeholder, the initializer of
// the bridge's label. Label "main" yields let label = "main"; and an empty label yields let label
// = "";, which gives a bridge that name_script can still name. The template holds the placeholder,
// so find does not return npos here.
std::string bridge_script(const std::string& label) {
  std::string script = kBridge;
  const std::string marker = "__QV_LABEL__";
  script.replace(script.find(marker), marker.size(), Json(label).dump(-1, ' ', false, Json::error_handler_t::replace));
  return script;
}

// The && guard makes the script do nothing, instead of raising a TypeError, where no bridge was
// installed. The bridge's naming function sets the label only while it is empty, so the first name
// sticks: name_script("tray") gives window.__QUORVANE_NAME__&&window.__QUORVANE_NAME__("tray"),
// and a later call with another name changes nothing.
std::string name_script(const std::string& label) {
  return "window.__QUORVANE_NAME__&&window.__QUORVANE_NAME__(" +
         Json(label).dump(-1, ' ', false, Json::error_handler_t::replace) + ")";
}

// Builds one guarded call of the bridge's dispatch with the event name, the payload and the
// sender. On the page, dispatch walks a copy of the listener map and skips entries removed
// meanwhile, so handlers may listen or unlisten while it runs. Once-listeners are removed before
// their handler is called, and a throwing handler is logged to the console without stopping the
// others. Each handler gets an object holding event, payload, source and its listener id.
std::string dispatch_script(const std::string& event, const std::string& payload_json, const std::string& source) {
  std::string script = "window.__QUORVANE_DISPATCH__&&window.__QUORVANE_DISPATCH__(";
  script += Json(event).dump(-1, ' ', false, Json::error_handler_t::replace);
  script += ',';
  // payload_json goes in verbatim, so it must already be JSON text, which reads as a JavaScript
  // literal. Event "saved", payload {"n":1} and source "main" give
  // window.__QUORVANE_DISPATCH__&&window.__QUORVANE_DISPATCH__("saved",{"n":1},"main"); an empty
  // payload would leave a syntax error.
  script += payload_json;
  script += ',';
  // An empty source becomes null, which listeners see as the event's source; any other source is
  // quoted like the event name.
  script += source.empty() ? std::string("null") : Json(source).dump(-1, ' ', false, Json::error_handler_t::replace);
  script += ')';
  return script;
}

}  // namespace qv::shell::gtk
