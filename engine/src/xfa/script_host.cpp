/*
 * Runs a form's own scripts in an embedded QuickJS engine to learn which fields its validation
 * marks as faulty. The JavaScript units are built as text: a prelude imitating the viewer's
 * objects, the dom unit from the template nodes, the initial values, the form's script libraries,
 * overrides of its colouring helpers, the section checks, and a scan whose completion value is the
 * result. runUnits evaluates them in that fixed order in one engine under one time and memory
 * limit. runIsolated runs the same in a forked child that answers over a pipe, and compiled
 * bytecode of the dom and libs units is cached per process, keyed by their text.
 */
#include "xfa/script_host.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <iostream>
#include <set>
#include <string_view>

#include <quickjs.h>

#if defined(__unix__) || defined(__APPLE__)
#define BW_HAVE_FORK 1
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include "lib/error.h"
#include "lib/xml_helpers.h"

namespace bw {

namespace {

// The viewer imitation: registry, placeholders, node methods and the xfa/app/console objects.
const char *const kPrelude = R"JS(var __reg = {};
var __order = [];
var __nodes = [];
var __errors = [];
var __formatErr = [];
var __unresolved = {};
var __log = [];
var __secErrors = [];
// The fields the form pointed at as its first faulty field (setGlobFirstField), by reported path.
var __blocked = [];
function __text(m) { try { return String(m); } catch (e) { return ''; } }
// What every node and placeholder has: the viewer's methods, `isNull`, and `formattedValue`
// (a drop-down shows the label of the item it holds). Shared, so a form of thousands of nodes
// makes no closures per node.
var __nodeProto = {
  execEvent: function (name) { __runEvent(this, __text(name)); },
  execCalculate: function () { __runEvent(this, 'calculate'); },
  execInitialize: function () {},
  setFocus: function () {},
  clearItems: function () {},
  setItems: function () {},
  addItem: function () {},
  deleteItem: function () {},
  execValidate: function () { return true; },
  resolveNodes: function () { return []; },
  boundItem: function (v) { return v; },
  resolveNode: function (p) { return __resolve(this.somExpression + '.' + p); },
  nodes: { length: 0, item: function () { return null; } }
};
__nodeProto.items = __nodeProto.nodes;
Object.defineProperty(__nodeProto, 'isNull', { get: function () {
  return this.rawValue === null || this.rawValue === undefined || String(this.rawValue) === '';
}, enumerable: false, configurable: true });
Object.defineProperty(__nodeProto, 'formattedValue', { get: function () {
  var v = this.rawValue;
  if (v === null || v === undefined) return '';
  return __label(this.name, String(v));
}, enumerable: false, configurable: true });
// The nodes' own scripts by path and activity, run in the node's scope as the viewer does: names
// resolve on the node, then on each container above it, then globally.
var __events = {};
var __compiled = {};
var __evDepth = 0;
var __calcs = [];
function __ev(path, scripts) {
  __events[path] = scripts;
  if (Object.prototype.hasOwnProperty.call(scripts, 'calculate')) __calcs.push(path);
}
function __runEvent(o, name) {
  var scripts = o ? __events[o.somExpression] : null;
  if (!scripts || !Object.prototype.hasOwnProperty.call(scripts, name) || __evDepth >= 16) return;
  var chain = [];
  for (var p = o; p; p = p.parent) chain.unshift(p);
  if (chain[0] !== form1) chain.unshift(form1);
  var key = o.somExpression + '\u0000' + name;
  var fn = __compiled[key];
  if (fn === undefined) {
    var open = '', close = '';
    for (var i = 0; i < chain.length; i++) { open += 'with(__s[' + i + ']){'; close += '}'; }
    // A calculation's value is the value of its last statement, as the viewer takes it.
    var body = name === 'calculate' ? 'return eval(__c);' : scripts[name] + '\n';
    try { fn = new Function('__s', '__c', open + body + close); } catch (e) { fn = null; }
    __compiled[key] = fn;
  }
  if (!fn) return;
  __evDepth++;
  try {
    var v = fn.call(o, chain, scripts[name]);
    if (name === 'calculate' && v !== undefined && (v === null || typeof v !== 'object') && typeof v !== 'function')
      o.rawValue = v === null ? null : String(v);
  } catch (e) { __log.push(o.somExpression + ' ' + name + ': ' + __text(e)); }
  finally { __evDepth--; }
}
function __base(path, name) {
  var o = Object.create(__nodeProto);
  o.somExpression = path;
  o.name = name;
  o.ui = {};
  o.value = { oneOfChild: null };
  o.h = 0;
  o.w = 0;
  o.parent = null;
  o.validationMessage = '';
  o.formatMessage = '';
  return o;
}
// The node a path reports under: a button of an exclusion group reports through its question.
function __question(o) {
  if (o && o.parent && o.parent.className === 'exclGroup') return o.parent;
  return o;
}
function __reported(o) { return o.__dp || ('form1.' + o.somExpression); }
function __key(p) {
  // The registry's key of a path: no root, "[0]" and "[*]" left out, "[k]" kept.
  p = __text(p).replace(/^xfa(\[0\])?\.form(\[0\])?\./, '').replace(/\[(0|\*)\]/g, '');
  return p;
}
function __mk(path, val, mand, pres, acc, cls, ui, dp, on) {
  var i = path.lastIndexOf('.');
  var o = __base(path, path.substring(i + 1).replace(/\[\d+\]$/, ''));
  o.__dp = dp === '' ? 'form1.' + path : dp;
  o.index = /\[(\d+)\]$/.test(path) ? parseInt(/\[(\d+)\]$/.exec(path)[1], 10) : 0;
  o.rawValue = val === '' ? null : val;
  o.__init = val;
  o.mandatory = mand;
  o.presence = pres;
  o.access = acc === '' ? 'open' : acc;
  o.className = cls;
  o.ui = { oneOfChild: { className: ui } };
  o.validate = { nullTest: mand };
  if (i > 0) {
    var pp = path.substring(0, i);
    if (Object.prototype.hasOwnProperty.call(__reg, pp)) {
      var p = __reg[pp];
      o.parent = p;
      // A child is reachable as a property of its parent unless that would hide one of the
      // parent's own properties; the first child of a name wins, as in the viewer. A script's
      // write to it ("group.No = null") writes the child's value: a form object stays.
      if (!(o.name in p)) __defChild(p, o.name, o);
      if (o.index > 0 && !((o.name + '[' + o.index + ']') in p)) __defChild(p, o.name + '[' + o.index + ']', o);
      // A button of an exclusion group holds its "on" value while the group does.
      if (p.className === 'exclGroup' && on) {
        try {
          Object.defineProperty(o, 'rawValue', {
            get: function () { return String(p.rawValue) === on ? on : null; },
            set: function (v) {
              if (v !== null && v !== undefined && String(v) === on) p.rawValue = on;
              else if (String(p.rawValue) === on) p.rawValue = null;
            }, enumerable: true, configurable: true });
        } catch (e) {}
      }
    }
  }
  if (!Object.prototype.hasOwnProperty.call(__reg, path)) __order.push(path);
  __reg[path] = o;
  __nodes.push(o);
  return o;
}
// The values the nodes start with, in node order ("" for none).
function __values(list) {
  for (var i = 0; i < list.length && i < __nodes.length; i++) {
    var v = list[i];
    __nodes[i].__init = v;
    if (v !== '') __nodes[i].rawValue = v;
  }
  // The nodes are all made: the registry and its order are fixed from here on.
  Object.freeze(__order);
  Object.freeze(__nodes);
  Object.freeze(__reg);
}
function __defChild(p, key, o) {
  try {
    Object.defineProperty(p, key, { get: function () { return o; },
      set: function (v) { if (v !== o) o.rawValue = (v === undefined) ? null : v; },
      enumerable: true, configurable: false });
  } catch (e) { p[key] = o; }
}
function __dummy(p) {
  p = __text(p);
  var o = __base(p, p.substring(p.lastIndexOf('.') + 1));
  o.rawValue = null;
  o.mandatory = 'disabled';
  o.presence = 'visible';
  o.access = 'open';
  o.className = 'field';
  o.ui = { oneOfChild: { className: 'textEdit' } };
  o.validate = { nullTest: 'disabled' };
  __unresolved[p] = true;
  return o;
}
function __resolve(p) {
  if (p === null || p === undefined) return __dummy('null');
  var d = /^xfa(\[0\])?\.datasets(\[0\])?\.(.*)$/.exec(__text(p));
  if (d) return __dsResolve(d[3]);
  p = __key(p);
  if (p.indexOf('form1.') === 0) p = p.substring(6);
  if (Object.prototype.hasOwnProperty.call(__reg, p)) return __reg[p];
  var s = '.' + p;
  for (var i = 0; i < __order.length; i++) {
    var k = __order[i];
    if (k === p || (k.length > s.length && k.substring(k.length - s.length) === s)) return __reg[k];
  }
  return __dummy(p);
}
// The form's own data (xfa.datasets), read on demand: a node has its text as `value`, each
// attribute as an object with `value`, and its element children as `nodes`.
function __dsNode(path, rec) {
  var o = { name: rec.name, value: rec.value, somExpression: 'xfa.datasets.' + path, className: 'dataGroup' };
  for (var a in rec.attrs) if (!(a in o)) o[a] = { value: rec.attrs[a] };
  var kids = null;
  function children() {
    if (kids === null) {
      kids = [];
      var list = __dsChildren(path) || [];
      var seen = {};
      for (var i = 0; i < list.length; i++) {
        var k = seen[list[i].name] || 0;
        seen[list[i].name] = k + 1;
        kids.push(__dsNode(path + '.' + list[i].name + '[' + k + ']', list[i]));
      }
    }
    return kids;
  }
  o.nodes = { item: function (i) { var c = children(); return i >= 0 && i < c.length ? c[i] : null; } };
  try { Object.defineProperty(o.nodes, 'length', { get: function () { return children().length; } }); }
  catch (e) { o.nodes.length = 0; }
  o.resolveNode = function (p) { return __dsResolve(path + '.' + __text(p)); };
  o.loadXML = function () {};
  return o;
}
function __dsResolve(p) {
  p = __text(p);
  var rec = __dsLookup(p);
  return rec ? __dsNode(p, rec) : null;
}
var xfa = {
  resolveNode: function (p) { return __resolve(p); },
  resolveNodes: function () { return []; },
  host: {
    messageBox: function (m) { __errors.push(__text(m)); return 1; },
    setFocus: function () {}, resetData: function () {}, pageDown: function () {}, pageUp: function () {},
    name: 'Acrobat', version: 25, appType: 'Reader', language: 'ENU', platform: 'MAC', variation: 'Full'
  },
  form: { recalculate: function () {}, remerge: function () {} },
  datasets: { resolveNode: function (p) { return __dsResolve(p); },
              createNode: function (k, n) { return null; }, nodes: { append: function () {} } },
  event: {},
  layout: { relayout: function () {} }
};
var console = { println: function (m) { __log.push(__text(m)); }, show: function () {}, clear: function () {} };
var app = { alert: function (m) { __errors.push(__text(m)); return 0; }, version: 25, runtimeHighlightColor: '255,255,255' };
// The viewer stops checking formats once it has a first faulty field to focus; this host
// reports every field, so the first faulty field reads as none, and each one the form points at
// is kept: the Validate button fails on it.
var globFirstField = {};
try { Object.defineProperty(globFirstField, 'value', { get: function () { return ''; }, set: function (v) {
  if (v === null || v === undefined || __text(v) === '') return;
  var o = __question(__resolve(v));
  var r = __reported(o);
  if (__blocked.indexOf(r) < 0) __blocked.push(r);
}, enumerable: true }); }
catch (e) { globFirstField.value = ''; }
var globShowErrorMessageFlag = { value: '' };
var globValidationError = { value: '' };
var globValidatePressed = { value: 'true' };
function popMessage() { return __errors.length === 0; }
function makeMultiLine() {}
function markCorrect() {}
function isMarkedRedAlready(o) { return !!(o && o.__red); }
// What the run reads back is the host's own: the form's scripts may not rebind it, nor replace
// the serialiser the result is written with.
var __stringify = JSON.stringify;
(function () {
  var names = ['__reg', '__order', '__nodes', '__errors', '__formatErr', '__unresolved', '__log', '__secErrors',
               '__blocked', '__stringify', '__resolve', '__mk', '__values', '__question', '__reported',
               '__runEvent', '__events', '__calcs', '__nodeProto', 'globFirstField'];
  for (var i = 0; i < names.length; i++) {
    try { Object.defineProperty(globalThis, names[i], { writable: false, configurable: false }); } catch (e) {}
  }
})();
)JS";

// Replaces the form's colour and enabling helpers with versions that only record what the
// validation run reads back.
// A field's colour as the viewer paints it: red (`__red`) when marked incorrect, or required,
// empty and open. On the question: `__bad` while its last colouring was "incorrect", and
// `__marked` once it has been coloured incorrect at all.
const char *const kOverrides = R"JS(function __requiredRed(o) {
  o.__red = o.mandatory === 'error' && o.isNull && o.access !== 'readOnly';
}
try { color.markRequired = function (o) {
  if (o) {
    o.mandatory = 'error';
    if (o.className === 'field' && o.ui && o.ui.oneOfChild && o.ui.oneOfChild.className === 'checkButton' &&
        o.parent && o.parent.className === 'exclGroup') o.parent.mandatory = 'error';
    if (o.isNull && o.access !== 'readOnly') o.__red = true;
  }
}; } catch (e) {}
try { color.markCorrect = function (o) {
  if (o) { o.__red = false; __question(o).__bad = false; __requiredRed(o); }
}; } catch (e) {}
try { color.markUnRequired = function (o) {
  if (o) {
    o.mandatory = 'disabled';
    if (o.parent && o.parent.className === 'exclGroup') o.parent.mandatory = 'disabled';
    if (!o.__red) color.markCorrect(o);
  }
}; } catch (e) {}
// As the forms' own: a field made read-only loses its value.
try { util.enableField = function (p, enable) {
  var n = (p !== null && typeof p === 'object') ? p : xfa.resolveNode(p);
  if (!n) return;
  if (enable) { n.access = 'open'; }
  else { n.access = 'readOnly'; n.rawValue = null; }
}; } catch (e) {}
try { color.markIncorrect = function (o) {
  if (o && o.somExpression) {
    o.__red = true;
    var t = __question(o);
    t.__bad = true;
    t.__marked = true;
    var p = __reported(t);
    if (__formatErr.indexOf(p) < 0) __formatErr.push(p);
  }
}; } catch (e) {}
try { util.getCaption = function () { return ''; }; } catch (e) {}
try { util.setCaption = function () {}; } catch (e) {}
try { color.SetColor = function () {}; } catch (e) {}
try { color.SetColorEnabled = function () {}; } catch (e) {}
try { color.SetColorDisabled = function () {}; } catch (e) {}
try { color.SetColorReadOnly = function () {}; } catch (e) {}
try { color.isMarkedRedAlready = function (o) { return !!(o && o.__red); }; } catch (e) {}
try { if (typeof LOVUtils !== 'undefined') LOVUtils.setCaption = function () {}; } catch (e) {}
)JS";

// Calls each named section validator of validateForm in turn. A throw from one is written as "SEC
// name: message" and the remaining sections still run.
const char *const kRunner = R"JS((function () {
  var names = ['validateFirstSection', 'validateNames', 'validateGenderSection', 'validateCOR',
    'validatePCOR', 'validateCWA', 'validateMaritalStatus', 'validatePrevMarriedSection',
    'validateLanguageSection', 'validatePassportSection', 'validateIdentityDocument',
    'validateUSCard', 'validateMailingAddress', 'validateResidentialAddress',
    'validateUniqueTelephone', 'validateTelephone', 'validateAlternateTelephone',
    'validateFaxNumber', 'validateEmail', 'validateDetailsOfVisit', 'validateEducation',
    'validateEmployment', 'validateBackGroundInformation', 'validateConsent'];
  for (var i = 0; i < names.length; i++) {
    try { validateForm[names[i]](); }
    catch (e) { process.stdout.write('SEC ' + names[i] + ': ' + String(e) + '\n'); }
  }
})();
)JS";

// Helpers replaced by stubBlock whenever the form defines them, so that painting and caption calls
// do nothing.
const char *const kStubNames[] = {"DoColorFields",    "SetColor",          "SetColorEnabled",
                                  "SetColorDisabled", "SetColorReadOnly",  "getColor",
                                  "GetAcrobatHLColor", "markCorrect",      "isMarkedRedAlready",
                                  "makeMultiLine",    "setDDLFromLOV",     "initLOV",
                                  "getCaption",       "setCaption"};

// For each helper, emits a reassignment guarded by typeof, so undefined names are left alone. For
// example, SetColor yields try{if(typeof
// SetColor!=='undefined'){SetColor=function(){};}}catch(e){}. isMarkedRedAlready reads the host's
// __red flag and getCaption returns an empty string.
std::string stubBlock() {
    std::string out;
    for (const char *name : kStubNames) {
        std::string_view n = name;
        std::string body = n == "isMarkedRedAlready" ? "return !!(arguments[0] && arguments[0].__red);"
                           : n == "getCaption"       ? "return '';"
                                                     : "";
        out += "try{if(typeof ";
        out += n;
        out += "!=='undefined'){";
        out += n;
        out += "=function(){" + body + "};}}catch(e){}\n";
    }
    return out;
}

// Accepts ASCII letters, digits and underscore only; '$' is allowed separately where names are
// checked.
bool isIdentChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool usableMemberName(const std::string &name);

// Scans the text for the literal "function " and takes the identifier after it. Anonymous
// functions yield nothing because no identifier follows. The set sorts and de-duplicates the
// names. For example, "function check(x){}" yields check: (typeof check !== 'undefined' ? check :
// undefined).
std::string declaredNames(const std::string &text) {
    std::set<std::string> names;
    static const std::string kw = "function ";
    // Searching again from pos + 1 finds every occurrence, including ones inside strings or
    // comments.
    for (size_t pos = text.find(kw); pos != std::string::npos; pos = text.find(kw, pos + 1)) {
        size_t i = pos + kw.size();
        while (i < text.size() && text[i] == ' ') ++i;
        size_t start = i;
        while (i < text.size() && isIdentChar(text[i])) ++i;
        if (i > start) names.insert(text.substr(start, i - start));
    }
    // A name picked up from a comment ("this function is ...") need not exist: each member
    // is guarded so that one such word does not leave the whole wrapper undefined.
    std::string out;
    for (const auto &n : names) {
        if (!usableMemberName(n)) continue;
        if (!out.empty()) out += ", ";
        out += n + ": (typeof " + n + " !== 'undefined' ? " + n + " : undefined)";
    }
    return out;
}

// Top-level node names become global variables only when they are plain identifiers that do
// not collide with the language or with the host's own globals.
bool usableGlobalName(const std::string &name) {
    // Contains language keywords, the global names the prelude and dom unit define, and built-ins
    // a form-named global would shadow.
    static const std::set<std::string> reserved = {
        "break", "case", "catch", "class", "const", "continue", "debugger", "default", "delete",
        "do", "else", "enum", "export", "extends", "false", "finally", "for", "function", "if",
        "import", "in", "instanceof", "new", "null", "return", "super", "switch", "this",
        "throw", "true", "try", "typeof", "var", "void", "while", "with", "yield", "let",
        "static", "implements", "interface", "package", "private", "protected", "public",
        "await", "arguments", "eval", "undefined", "NaN", "Infinity", "form1", "xfa", "app",
        "console", "Object", "String", "Array", "Function", "JSON", "Math", "Number", "Date",
        "RegExp", "Error", "Boolean", "parseInt", "parseFloat", "isNaN"};
    // A name that is empty or starts with a digit cannot be an identifier.
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (char c : name)
        if (!isIdentChar(c) && c != '$') return false;
    // The "__" prefix is left to the host's own globals, such as __reg and __mk.
    if (name.rfind("__", 0) == 0) return false;
    return !reserved.count(name);
}

// Member names may be anything a global may be, plus the host's globals and "__" names, because an
// object key cannot shadow them. Keywords stay excluded since the wrapper also reads the name as a
// variable.
bool usableMemberName(const std::string &name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    return usableGlobalName(name) || name == "form1" || name == "xfa" || name == "app" ||
           name == "console" || name.rfind("__", 0) == 0;
}

// ---- engine ----

struct Deadline {
    // The moment the run's time is up, fixed when the Engine is built.
    std::chrono::steady_clock::time_point until;
    // Sticky once set, so every later interrupt check and checkDeadline sees the timeout.
    bool expired = false;
};

// QuickJS calls this periodically while running code; returning 1 makes the running script throw
// an uncatchable interrupt.
int interruptHandler(JSRuntime *, void *opaque) {
    auto *d = static_cast<Deadline *>(opaque);
    if (d->expired) return 1;
    if (std::chrono::steady_clock::now() >= d->until) d->expired = true;
    return d->expired ? 1 : 0;
}

// Converts with cesu8 set to false. When conversion fails, for example because a toString throws,
// the pending exception is cleared and the text "exception" is returned.
std::string toText(JSContext *ctx, JSValueConst v) {
    size_t len = 0;
    const char *s = JS_ToCStringLen2(ctx, &len, v, false);
    if (!s) {
        JSValue e = JS_GetException(ctx);  // a toString that throws
        JS_FreeValue(ctx, e);
        return "exception";
    }
    std::string out(s, len);
    JS_FreeCString(ctx, s);
    return out;
}

// The message of a thrown value: an error's message, else the value's text form.
std::string exceptionMessage(JSContext *ctx, JSValueConst exc, bool empty_when_none) {
    // For an Error, its message property is used when it is neither undefined nor null. A getter
    // that throws has its exception cleared and falls through.
    if (JS_IsError(exc)) {
        JSValue m = JS_GetPropertyStr(ctx, exc, "message");
        if (JS_IsException(m)) {
            JSValue e = JS_GetException(ctx);
            JS_FreeValue(ctx, e);
        } else if (!JS_IsUndefined(m) && !JS_IsNull(m)) {
            std::string out = toText(ctx, m);
            JS_FreeValue(ctx, m);
            return out;
        }
        JS_FreeValue(ctx, m);
    }
    // With empty_when_none set, an Error without a usable message gives an empty string rather
    // than its text form such as "Error".
    if (empty_when_none && JS_IsError(exc)) return {};
    return toText(ctx, exc);
}

// ---- what the scripts may read of the form besides its nodes ----

const ScriptData *scriptData(JSContext *ctx) { return static_cast<const ScriptData *>(JS_GetContextOpaque(ctx)); }

// A missing argument, or one that cannot be converted to text, gives an empty string.
std::string argText(JSContext *ctx, int argc, JSValueConst *argv, int i) {
    if (i >= argc) return {};
    size_t len = 0;
    const char *s = JS_ToCStringLen2(ctx, &len, argv[i], false);
    if (!s) return {};
    std::string out(s, len);
    JS_FreeCString(ctx, s);
    return out;
}

// __label(name, value): the label a drop-down of that name shows for a saved value.
JSValue jsLabel(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv) {
    // Finds the choices of the drop-down by name, then the first option whose value matches. For
    // example, a value "CA" with an option {CA, Canada} gives "Canada". Without a match the value
    // itself is returned unchanged.
    const std::string name = argText(ctx, argc, argv, 0), value = argText(ctx, argc, argv, 1);
    if (const ScriptData *d = scriptData(ctx); d && d->choices)
        if (auto it = d->choices->find(name); it != d->choices->end())
            for (const FieldOption &o : it->second)
                if (o.value == value) return JS_NewStringLen(ctx, o.label.data(), o.label.size());
    return JS_NewStringLen(ctx, value.data(), value.size());
}

// The element of the datasets at a dotted path of names, each optionally "[k]" (the k-th of
// that name) or "[*]".
pugi::xml_node datasetsElement(const pugi::xml_node &root, const std::string &path) {
    // Walks from root one dotted piece at a time, each piece matched by local name among element
    // children. An index k picks the k-th match, counted from 0. For example, "person[1].name" is
    // the first name element of the second person. "[*]" parses as 0, giving the first match.
    pugi::xml_node n = root;
    size_t start = 0;
    while (n && start <= path.size()) {
        size_t dot = path.find('.', start);
        std::string piece = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        long k = 0;
        if (size_t b = piece.find('['); b != std::string::npos) {
            k = std::strtol(piece.c_str() + b + 1, nullptr, 10);
            piece.resize(b);
        }
        pugi::xml_node found;
        for (pugi::xml_node c = n.first_child(); c && !found; c = c.next_sibling())
            if (c.type() == pugi::node_element && xml::local_name(c) == piece && k-- == 0) found = c;
        n = found;
        // The last piece has been matched; n is the element found, or empty if any piece failed.
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return n;
}

// Builds a plain object {name, value, attrs}. Value is the element's trimmed text, and attrs maps
// each attribute's name to its text.
JSValue elementRecord(JSContext *ctx, const pugi::xml_node &e) {
    JSValue o = JS_NewObject(ctx);
    const std::string name(xml::local_name(e)), value = xml::trimmed_text(e);
    JS_SetPropertyStr(ctx, o, "name", JS_NewStringLen(ctx, name.data(), name.size()));
    JS_SetPropertyStr(ctx, o, "value", JS_NewStringLen(ctx, value.data(), value.size()));
    JSValue attrs = JS_NewObject(ctx);
    for (pugi::xml_attribute a : e.attributes())
        JS_SetPropertyStr(ctx, attrs, a.name(), JS_NewString(ctx, a.value()));
    JS_SetPropertyStr(ctx, o, "attrs", attrs);
    return o;
}

// __dsLookup(path): {name, value, attrs} of a datasets element, or null.
JSValue jsDatasetsLookup(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv) {
    const ScriptData *d = scriptData(ctx);
    // Without datasets, every lookup answers null, which __dsResolve turns into a null node.
    if (!d || !d->datasets) return JS_NULL;
    pugi::xml_node e = datasetsElement(d->datasets, argText(ctx, argc, argv, 0));
    return e ? elementRecord(ctx, e) : JS_NULL;
}

// __dsChildren(path): the element children of a datasets element as records, or null.
JSValue jsDatasetsChildren(JSContext *ctx, JSValueConst, int argc, JSValueConst *argv) {
    const ScriptData *d = scriptData(ctx);
    if (!d || !d->datasets) return JS_NULL;
    pugi::xml_node e = datasetsElement(d->datasets, argText(ctx, argc, argv, 0));
    if (!e) return JS_NULL;
    JSValue list = JS_NewArray(ctx);
    uint32_t i = 0;
    for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) JS_SetPropertyUint32(ctx, list, i++, elementRecord(ctx, c));
    return list;
}

// Owns one QuickJS runtime and context. The deadline and memory limit are set at construction, so
// all the units evaluated by one Engine share a single time budget.
class Engine {
public:
    Engine(std::chrono::milliseconds limit, size_t memory_limit) {
        rt_ = JS_NewRuntime();
        if (!rt_) throw Error("rt: cannot create JavaScript runtime");
        ctx_ = JS_NewContext(rt_);
        if (!ctx_) {
            JS_FreeRuntime(rt_);
            throw Error("ctx: cannot create JavaScript context");
        }
        // Allocation past this limit fails inside QuickJS with an "out of memory" exception, which
        // outOfMemory recognises.
        JS_SetMemoryLimit(rt_, memory_limit);
        deadline_.until = std::chrono::steady_clock::now() + limit;
        limit_ = limit;
        // The handler holds a pointer to deadline_, so an Engine must stay where it is; copying is
        // deleted, which also removes the implicit moves.
        JS_SetInterruptHandler(rt_, interruptHandler, &deadline_);
    }
    // Makes the form's drop-down labels and data readable by the scripts.
    void provide(const ScriptData *data) {
        // The context's opaque slot is a plain void pointer; the native functions only read it
        // back as const through scriptData. data must outlive the evaluations.
        JS_SetContextOpaque(ctx_, const_cast<ScriptData *>(data));
        JSValue global = JS_GetGlobalObject(ctx_);
        // These natives are called by the prelude only when scripts run: __label from
        // formattedValue, and __dsLookup and __dsChildren from the datasets nodes.
        JS_SetPropertyStr(ctx_, global, "__label", JS_NewCFunction(ctx_, jsLabel, "__label", 2));
        JS_SetPropertyStr(ctx_, global, "__dsLookup", JS_NewCFunction(ctx_, jsDatasetsLookup, "__dsLookup", 1));
        JS_SetPropertyStr(ctx_, global, "__dsChildren",
                          JS_NewCFunction(ctx_, jsDatasetsChildren, "__dsChildren", 1));
        JS_FreeValue(ctx_, global);
    }
    // The context is freed before its runtime, as QuickJS requires.
    ~Engine() {
        JS_FreeContext(ctx_);
        JS_FreeRuntime(rt_);
    }
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    // Evaluates one unit. On success returns true and, when wanted, the completion value's
    // text; on failure returns false with the exception message.
    // Evaluates a unit given as the bytecode of an earlier compile of it (`compiled`), or compiles
    // it first and hands its bytecode out through `compiledOut` (when not null).
    bool evalCached(const std::string &source, const std::string *compiled, std::string *compiledOut,
                    std::string &out) {
        // Bytecode at hand is read back instead of being compiled. Otherwise the source is
        // compiled without running and, when compiledOut is given, serialised into it. A failed
        // read or compile leaves an exception in fn.
        JSValue fn;
        if (compiled) {
            fn = JS_ReadObject(ctx_, reinterpret_cast<const uint8_t *>(compiled->data()), compiled->size(),
                               JS_READ_OBJ_BYTECODE);
        } else {
            fn = JS_Eval(ctx_, source.c_str(), source.size(), "eval_script",
                         JS_EVAL_TYPE_GLOBAL | JS_EVAL_FLAG_COMPILE_ONLY);
            if (!JS_IsException(fn) && compiledOut) {
                size_t size = 0;
                if (uint8_t *bytes = JS_WriteObject(ctx_, &size, fn, JS_WRITE_OBJ_BYTECODE)) {
                    compiledOut->assign(reinterpret_cast<const char *>(bytes), size);
                    js_free(ctx_, bytes);
                }
            }
        }
        // A deadline that passed while reading or compiling ends the run before anything executes.
        checkDeadline();
        JSValue v = JS_IsException(fn) ? fn : JS_EvalFunction(ctx_, fn);  // takes fn
        // No completion value is wanted from the cached units.
        return finish(v, out, false, false);
    }

    // Compiles and runs in one step. With want_value set, out receives the completion value's
    // text; scan is passed on as empty_when_none.
    bool eval(const std::string &source, std::string &out, bool want_value, bool scan) {
        JSValue v = JS_Eval(ctx_, source.c_str(), source.size(), "eval_script", JS_EVAL_TYPE_GLOBAL);
        return finish(v, out, want_value, scan);
    }

private:
    bool finish(JSValue v, std::string &out, bool want_value, bool scan) {
        // A deadline interrupt appears to the caller as a script exception. Checking the deadline
        // first turns it into the timeout Error rather than reporting it as the script's own
        // message.
        checkDeadline();
        if (JS_IsException(v)) {
            JSValue exc = JS_GetException(ctx_);
            out = exceptionMessage(ctx_, exc, scan);
            JS_FreeValue(ctx_, exc);
            // Reading the message may run script code, such as a toString, which can itself run
            // past the deadline.
            checkDeadline();
            return false;
        }
        if (want_value) out = toText(ctx_, v);
        JS_FreeValue(ctx_, v);
        checkDeadline();
        return true;
    }

    // The limit is given in whole seconds when it divides evenly, e.g. 5000 ms gives "5 s" and
    // 2500 ms gives "2500 ms".
    void checkDeadline() {
        if (deadline_.expired)
            throw Error("script timeout: the form's scripts did not finish within " +
                        (limit_.count() % 1000 == 0 ? std::to_string(limit_.count() / 1000) + " s"
                                                    : std::to_string(limit_.count()) + " ms"));
    }
    JSRuntime *rt_ = nullptr;
    JSContext *ctx_ = nullptr;
    Deadline deadline_;
    std::chrono::milliseconds limit_;
};

}  // namespace

// Each unit's text is built once, on first use; initialisation of a function-local static is
// thread-safe.
const std::string &scriptPrelude() {
    static const std::string s = kPrelude;
    return s;
}
const std::string &scriptOverrides() {
    static const std::string s = kOverrides;
    return s;
}
const std::string &dumpRunner() {
    static const std::string s = kRunner;
    return s;
}

std::string jsEscape(const std::string &s) {
    std::string out;
    out.reserve(s.size() + 8);
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': break;
        default: out += c;
        }
    }
    return out;
}

// Emits one __mk call per node, in the order of nodes, each with an empty value; the values unit
// fills values later, by the same index. __mk links a node to its parent only if the parent path
// is already registered, so parents must come before their children in nodes.
std::string buildDomScript(const std::vector<TemplateNode> &nodes) {
    std::string out = "(function(){\n";
    std::set<std::string> top;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const TemplateNode &n = nodes[i];
        out += "__mk(\"" + jsEscape(n.path) + "\",\"\",\"" +
               jsEscape(n.mandatory) + "\",\"" + jsEscape(n.presence) + "\",\"" + jsEscape(n.access) +
               "\",\"" + jsEscape(n.className) + "\",\"" + jsEscape(n.uiKind) + "\",\"" +
               jsEscape(n.dataPath) + "\",\"" + jsEscape(n.onValue) + "\");\n";
        // A node's scripts are registered as an object keyed by activity name, with the script
        // text as the value.
        if (!n.scripts.empty()) {
            out += "__ev(\"" + jsEscape(n.path) + "\",{";
            for (size_t k = 0; k < n.scripts.size(); ++k) {
                if (k) out += ',';
                out += "\"" + jsEscape(n.scripts[k].first) + "\":\"" + jsEscape(n.scripts[k].second) + "\"";
            }
            out += "});\n";
        }
        // Paths without a dot are top-level names; the set sorts and de-duplicates them.
        if (n.path.find('.') == std::string::npos) top.insert(n.path);
    }
    out += "})();\n";
    // form1 is registered after the node IIFE and before the values unit. __values freezes __reg,
    // so this order is required.
    out += "var form1={ somExpression:'form1', name:'form1', className:'subform', parent:null }; "
           "__reg['form1']=form1;\n";
    for (const auto &name : top) {
        std::string lit = "\"" + jsEscape(name) + "\"";
        std::string value = "(Object.prototype.hasOwnProperty.call(__reg," + lit + ")?__reg[" + lit +
                            "]:__dummy(" + lit + "))";
        // A top-level name becomes a global variable only when usableGlobalName allows it; it is
        // always reachable as a property of form1.
        if (usableGlobalName(name))
            out += "var " + name + "=" + value + "; form1[" + lit + "]=" + name + ";\n";
        else
            out += "form1[" + lit + "]=" + value + ";\n";
    }
    return out;
}

// Builds an array literal in node order, where "" means no value. For example, {"", "Smith"} gives
// __values(["","Smith"]);.
std::string buildValuesScript(const std::vector<std::string> &initial_values) {
    std::string out = "__values([";
    for (size_t i = 0; i < initial_values.size(); ++i) {
        if (i) out += ',';
        out += "\"" + jsEscape(initial_values[i]) + "\"";
    }
    return out + "]);\n";
}

// Collects the template's named script elements whose text contains "function ". The first element
// of each name wins, in document order. Their texts first run at global level, then the stubs
// replace the helpers globally. Then each object with a usable name is rebuilt as an IIFE that
// reruns its text and the stubs, and returns its declared functions as members.
std::string buildLibsScript(const pugi::xml_node &template_root) {
    std::vector<std::pair<std::string, std::string>> objects;  // name, text
    std::set<std::string> seen;
    struct Walker : pugi::xml_tree_walker {
        std::vector<std::pair<std::string, std::string>> *objects;
        std::set<std::string> *seen;
        bool for_each(pugi::xml_node &node) override {
            // Returning true keeps the traversal going past elements that are not scripts.
            if (node.type() != pugi::node_element || xml::local_name(node) != "script") return true;
            pugi::xml_attribute name = node.attribute("name");
            if (!name) return true;
            std::string text = xml::text(node).value_or("");
            if (text.find("function ") == std::string::npos) return true;
            if (seen->insert(name.value()).second) objects->emplace_back(name.value(), text);
            return true;
        }
    } walker;
    walker.objects = &objects;
    walker.seen = &seen;
    // A copy is made because traverse is a non-const member of the node.
    pugi::xml_node root = template_root;
    root.traverse(walker);

    const std::string stubs = stubBlock();
    std::string out;
    for (const auto &[name, text] : objects) out += text + "\n";
    out += stubs;
    for (const auto &[name, text] : objects) {
        // A script object whose name cannot be a variable still has its globals.
        if (!usableMemberName(name)) continue;
        // Inside the wrapper, the stubs replace the IIFE's own helper declarations, because typeof
        // there sees the local functions.
        out += "var " + name + " = (function(){\n" + text + "\n" + stubs + "\nreturn { " +
               declaredNames(text) + " };\n})();\n";
    }
    return out;
}

namespace {

// Uses the same wording as Engine::checkDeadline, so a timeout reads alike in the child and in
// this process.
std::string timeoutMessage(std::chrono::milliseconds limit) {
    return "script timeout: the form's scripts did not finish within " +
           (limit.count() % 1000 == 0 ? std::to_string(limit.count() / 1000) + " s"
                                      : std::to_string(limit.count()) + " ms");
}

// The limit is shown in whole MiB, e.g. 67108864 bytes gives "64 MiB".
std::string memoryMessage(size_t limit) {
    return "the form's scripts need more than " + std::to_string(limit >> 20) + " MiB of memory";
}

// Recognises QuickJS's allocation failure by the text of the exception message.
bool outOfMemory(const std::string &message) { return message.find("out of memory") != std::string::npos; }

// The compiled form of the dom and libs units, by their text: the same blank form's nodes and
// scripts are compiled once per process. The bytecode is made by a child (or this process when
// not isolating) from the text it is filed under, and only ever read back by later runs.
struct CompiledUnits {
    // Guards byText, which is shared by every run in the process.
    std::mutex mutex;
    // Values are shared_ptrs, so a reader keeps its bytecode even if another thread clears the
    // map.
    std::map<std::string, std::shared_ptr<const std::string>> byText;  // a handful of forms at most
};
CompiledUnits &compiledUnits() {
    static CompiledUnits cache;
    return cache;
}
// Returns null when the text has not been compiled yet.
std::shared_ptr<const std::string> compiledFor(const std::string &text) {
    CompiledUnits &c = compiledUnits();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = c.byText.find(text);
    return it == c.byText.end() ? nullptr : it->second;
}
// Empty bytecode (nothing was compiled, or the compile failed) is not stored. At 16 entries the
// whole map is cleared. emplace never replaces an entry already filed under the same text.
void keepCompiled(const std::string &text, std::string bytecode) {
    if (bytecode.empty()) return;
    CompiledUnits &c = compiledUnits();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.byText.size() >= 16) c.byText.clear();
    c.byText.emplace(text, std::make_shared<const std::string>(std::move(bytecode)));
}

// Bytecode at hand for the dom and libs units (null: compile the text and hand it out).
struct Bytecode {
    // Null for a unit whose text has no cached bytecode.
    std::shared_ptr<const std::string> dom, libs;
};
struct FreshBytecode {
    // Bytecode made during this run; it stays empty for a unit whose bytecode was already at hand.
    std::string dom, libs;
};
Bytecode bytecodeFor(const std::string &dom, const std::string &libs) { return {compiledFor(dom), compiledFor(libs)}; }
void keepFresh(const std::string &dom, const std::string &libs, FreshBytecode &fresh) {
    keepCompiled(dom, std::move(fresh.dom));
    keepCompiled(libs, std::move(fresh.libs));
}

// The run itself, in this process. Warnings go to `warnings` (the caller prints them).
std::string runUnits(const std::string &dom, const std::string &libs, const ValidationUnits &units,
                     const ScriptRunOptions &options, std::vector<std::string> &warnings,
                     const Bytecode &have = {}, FreshBytecode *fresh = nullptr) {
    // Each run gets a new runtime, so no state carries over between forms or runs.
    Engine engine(options.time_limit, options.memory_limit);
    engine.provide(options.data);
    std::string out;
    // out is shared by every unit: a failure or a wanted value overwrites it, and the error
    // builders read it right after.
    auto timed = [&](const char *unit, const std::string &source, bool want_value, bool scan) {
        auto t0 = std::chrono::steady_clock::now();
        bool ok = engine.eval(source, out, want_value, scan);
        if (options.timings)
            options.timings->emplace_back(
                unit, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                          .count());
        return ok;
    };
    // Prefixes the failing unit's name, e.g. "[dom] ReferenceError text".
    auto unitError = [&](const char *unit) { return std::string("[") + unit + "] " + out; };

    // A unit that ran out of memory leaves the form half set up: no result can be trusted.
    auto checkMemory = [&](bool ok) {
        // Running out of memory is fatal in any unit, even in those whose other failures are only
        // warnings.
        if (!ok && outOfMemory(out)) throw Error(memoryMessage(options.memory_limit));
        return ok;
    };
    // Without the prelude, nothing the later units call exists, so its failure ends the run.
    if (!checkMemory(timed("prelude", scriptPrelude(), false, false))) throw Error(unitError("prelude"));
    auto cached = [&](const char *unit, const std::string &source, const std::string *bytecode,
                      std::string *compiledOut) {
        auto t0 = std::chrono::steady_clock::now();
        const bool ok = engine.evalCached(source, bytecode, compiledOut, out);
        if (options.timings)
            options.timings->emplace_back(
                unit, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        return ok;
    };
    // When no bytecode is cached, the new compile is handed out through fresh so the caller can
    // file it.
    if (!checkMemory(cached("dom", dom, have.dom.get(), fresh && !have.dom ? &fresh->dom : nullptr)))
        throw Error(unitError("dom"));
    // Values must follow dom, because __values writes into __nodes and then freezes the registry.
    if (!checkMemory(timed("values", units.values, false, false))) throw Error(unitError("values"));
    // A library that fails is only a warning: the units after it still run, with whatever of the
    // library was defined.
    if (!checkMemory(cached("libs", libs, have.libs.get(), fresh && !have.libs ? &fresh->libs : nullptr)))
        warnings.push_back("⚠️ 库加载告警: " + unitError("libs"));
    // The overrides' result is ignored apart from memory, since each replacement is already
    // wrapped in its own try.
    checkMemory(timed("override", scriptOverrides(), false, false));
    if (!checkMemory(timed("sections", units.sections, false, false)))
        warnings.push_back("⚠️ 分段校验外层抛错: " + unitError("sections"));
    // The scan's completion text is the run's result. It runs with empty_when_none set, so a
    // thrown Error without a message gives "scan: " with nothing after it.
    if (!checkMemory(timed("scan", units.scan, true, true))) throw Error("scan: " + out);
    return out;
}

#ifdef BW_HAVE_FORK
// Length-prefixed pieces over the pipe from the child.
void putPiece(std::string &to, const std::string &piece) {
    // The length is 8 bytes in host byte order, which is sound here because both ends are the same
    // machine. For example, "ok" is sent as 8 length bytes holding 2, then the two characters.
    const uint64_t n = piece.size();
    to.append(reinterpret_cast<const char *>(&n), sizeof n);
    to += piece;
}

// Returns false when the prefix or the body is cut short, which ends the reading of any later
// pieces.
bool takePiece(std::string_view &from, std::string &piece) {
    uint64_t n = 0;
    if (from.size() < sizeof n) return false;
    std::memcpy(&n, from.data(), sizeof n);
    from.remove_prefix(sizeof n);
    if (from.size() < n) return false;
    piece.assign(from.substr(0, size_t(n)));
    from.remove_prefix(size_t(n));
    return true;
}

// Retries after EINTR and after partial writes; stops on an error or a zero-length write.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(size_t(n));
    }
    return true;
}

// The run in a child process: whatever the scripts do, the call ends by the time limit plus the
// grace, and the caller's process keeps its memory.
std::string runIsolated(const std::string &dom, const std::string &libs, const ValidationUnits &units,
                        const ScriptRunOptions &options, std::vector<std::string> &warnings) {
    // Everything the child needs is looked up before the fork: a child of a threaded process may
    // take no lock another thread could have held at the fork.
    const Bytecode have = bytecodeFor(dom, libs);
    // fds[0] is the parent's read end and fds[1] the child's write end.
    int fds[2];
    if (::pipe(fds) != 0) throw Error(std::string("pipe: ") + std::strerror(errno));
#ifdef __linux__
    // Taken before fork, so the child can tell whether it has already been orphaned.
    const pid_t parent = ::getpid();
#endif
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw Error(std::string("fork: ") + std::strerror(errno));
    }
    // The child closes its unused read end, so the parent sees end of file once the child exits.
    if (child == 0) {
        ::close(fds[0]);
#ifdef __linux__
        // The child ends with the process that asked for the check.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, the child has been reparented and simply
        // ends.
        if (::getppid() != parent) ::_exit(1);
#endif
        // The whole answer is built before any write: "ok", the result, the dom and libs bytecode,
        // the warning count, each warning, then unit and milliseconds pairs until the end.
        // Alternatively it is "error" followed by a message.
        std::string message;
        try {
            std::vector<std::pair<std::string, double>> timings;
            ScriptRunOptions inner = options;
            // Timings are gathered in the child's own vector; a pointer into the parent's memory
            // would write nowhere the parent can see.
            inner.timings = &timings;
            std::vector<std::string> childWarnings;
            FreshBytecode fresh;
            std::string result = runUnits(dom, libs, units, inner, childWarnings, have, &fresh);
            putPiece(message, "ok");
            putPiece(message, result);
            putPiece(message, fresh.dom);   // empty when the compile was had already
            putPiece(message, fresh.libs);
            putPiece(message, std::to_string(childWarnings.size()));
            for (const auto &w : childWarnings) putPiece(message, w);
            for (const auto &[unit, ms] : timings) {
                putPiece(message, unit);
                putPiece(message, std::to_string(ms));
            }
        } catch (const std::bad_alloc &) {
            message.clear();
            putPiece(message, "error");
            putPiece(message, memoryMessage(options.memory_limit));
        } catch (const std::exception &e) {
            message.clear();
            putPiece(message, "error");
            putPiece(message, e.what());
        }
        // A failed write leaves the parent with a short or empty answer, which it reports as an
        // answer missing.
        writeAll(fds[1], message);
        ::_exit(0);
    }
    ::close(fds[1]);
    // The grace gives the child's own deadline time to fire and report before the parent stops
    // waiting.
    const auto until = std::chrono::steady_clock::now() + options.time_limit + kScriptGrace;
    std::string received;
    bool timedOut = false, overflow = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // Waits at most one second at a time, so the deadline is checked again at least once a
        // second.
        int r = ::poll(&p, 1, int(std::min<long long>(left.count(), 1000)));
        if (r < 0 && errno == EINTR) continue;
        // Any other poll error stops reading; the pieces received so far decide the outcome.
        if (r < 0) break;
        if (r == 0) continue;
        char buf[1 << 16];
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes means end of file: the child has closed the pipe, normally by exiting.
        if (n <= 0) break;
        received.append(buf, size_t(n));
        // Reading stops once the answer exceeds kMaxAnswerBytes; the child is then killed.
        if (received.size() > kMaxAnswerBytes) {
            overflow = true;
            break;
        }
    }
    ::close(fds[0]);
    // The child is killed only when it is still running unwanted; otherwise it has exited or is
    // exiting.
    if (timedOut || overflow) ::kill(child, SIGKILL);
    int status = 0;
    // The child is always reaped, retrying after EINTR, so no zombie is left behind.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) throw Error(timeoutMessage(options.time_limit));
    if (overflow)
        throw Error("the form's scripts answered with more than " + std::to_string(kMaxAnswerBytes >> 20) + " MB");

    std::string_view rest = received;
    std::string kind, text;
    // An answer without its first two pieces means the child died before writing, e.g. from a
    // signal, or exited without writing.
    if (!takePiece(rest, kind) || !takePiece(rest, text)) {
        if (WIFSIGNALED(status))
            throw Error("the form's scripts stopped the check (signal " + std::to_string(WTERMSIG(status)) + ")");
        throw Error("the form's scripts stopped the check without an answer");
    }
    // For "error", text is the child's error message.
    if (kind != "ok") throw Error(text);
    FreshBytecode fresh;
    // Bytecode compiled in the child is filed in this process's cache, so the next run finds it
    // before forking.
    if (takePiece(rest, fresh.dom) && takePiece(rest, fresh.libs)) keepFresh(dom, libs, fresh);
    std::string count;
    // The count bounds the loop; a short answer ends it early.
    if (takePiece(rest, count))
        for (long i = 0, n = std::strtol(count.c_str(), nullptr, 10); i < n; ++i) {
            std::string w;
            if (!takePiece(rest, w)) break;
            warnings.push_back(std::move(w));
        }
    std::string unit, ms;
    // The remaining pieces are unit and milliseconds pairs, appended to the caller's timings when
    // it asked for them.
    while (takePiece(rest, unit) && takePiece(rest, ms))
        if (options.timings) options.timings->emplace_back(unit, std::strtod(ms.c_str(), nullptr));
    return text;
}
#endif

}  // namespace

std::string runScriptUnits(const std::string &dom, const std::string &libs,
                           const ValidationUnits &units, const ScriptRunOptions &options) {
    std::vector<std::string> warnings;
    std::string result;
#ifdef BW_HAVE_FORK
    // With isolation, the scripts cannot outlast the limit plus the grace, or take memory from
    // this process.
    if (options.isolate) {
        result = runIsolated(dom, libs, units, options, warnings);
    } else {
        FreshBytecode fresh;
        result = runUnits(dom, libs, units, options, warnings, bytecodeFor(dom, libs), &fresh);
        // Bytecode is filed only after a successful run, because runUnits throws on fatal
        // failures.
        keepFresh(dom, libs, fresh);
    }
#else
    // Without fork, the run uses no bytecode cache: everything is compiled from text each time.
    result = runUnits(dom, libs, units, options, warnings);
#endif
    // Nothing is printed: what did not run is the caller's to report (the check's "incomplete").
    for (const auto &w : warnings)
        if (options.failures) options.failures->push_back(w.substr(std::min(w.find('['), w.size())));
    // The scan unit's completion text.
    return result;
}

}  // namespace bw
