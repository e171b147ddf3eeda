/*
 * Runs the generated page scripts in Node and compares what they print with the expected text.
 * run_in_node writes one file that holds a small web view imitation, the scripts under test and
 * the scenario, then returns the output of the process. Imitation and scenario share two
 * variables: sent collects the messages posted, and answer decides the next reply, so a scenario
 * sets answer before it calls. The window key test needs no Node and calls the C++ function
 * directly.
 */
#include "host_bridge_script.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "platform_temporary_directory.h"

namespace qiro::lib {
namespace {

namespace fs = std::filesystem;

// Runs the bridge in Node against a stand-in of the web view's message handler, then the
// scenario; answers what the scenario printed.
std::string run_in_node(const std::string& bridge, const std::string& scenario) {
  // Declared before everything else so that the folder lasts until Node has finished and its
  // output is read.
  const platform::testing::TemporaryDirectory temporary;
  const fs::path& folder = temporary.path();
  {
    // The inner block closes the stream, which flushes the script to disk before Node opens it.
    std::ofstream script(folder / "run.js");
    // window is made the global object, so the bridge's properties land where a page would have
    // them. The empty element classes are needed because instanceof on an undefined name would
    // throw. A throwing answer becomes a rejected promise, as from a broken channel. The scenario
    // sits in an async function so it can use await, and an error that escapes it prints FAILED,
    // which breaks the comparison.
    script << R"JS(
const sent = [];
let answer = (message) => ({ ok: null });
const replyText = (value) => JSON.stringify(value);
globalThis.window = globalThis;
globalThis.HTMLAnchorElement = class {};
globalThis.SVGAElement = class {};
window.webkit = { messageHandlers: { qiroHost: { postMessage(text) {
  const message = JSON.parse(text);
  sent.push(message);
  try { return Promise.resolve(replyText(answer(message))); } catch (error) { return Promise.reject(error); }
} } } };
)JS" << bridge << "\n(async () => {\n" << scenario << "\n})().catch((e) => console.log('FAILED ' + e));\n";
  }
  // Error output is joined to the normal output, so a syntax error in a script shows up in the
  // failed comparison instead of being lost.
  const std::string command = std::string(QIRO_NODE_EXECUTABLE) + " " + (folder / "run.js").string() + " 2>&1";
  std::string output;
  // If the process cannot be started the output stays empty, and the comparisons fail, since each
  // expects some text.
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
    ::pclose(pipe);
  }
  return output;
}

// Covers the ways a call can end: a value, an error reply, a null value and a rejected channel.
// Both kinds of failure must reach the page as plain strings.
TEST(BridgeScript, InvokeSendsKeyCommandAndArgumentsAndUnwrapsTheReply) {
  const std::string out = run_in_node(bridge_script("secret-key"), R"JS(
    answer = (m) => (m.cmd === 'add' ? { ok: { sum: m.args.a + m.args.b } } : { error: 'unknown command' });
    console.log(JSON.stringify(await window.__QIRO_HOST__.invoke('add', { a: 2, b: 3 })));
    try { await window.__QIRO_HOST__.invoke('nope'); } catch (e) { console.log('rejected ' + typeof e + ' ' + e); }
    answer = () => ({ ok: null });
    console.log(JSON.stringify(await window.__QIRO_HOST__.invoke('none')));
    await window.__QIRO_HOST__.invoke('bytes', new Uint8Array([1, 2]));
    await window.__QIRO_HOST__.invoke('list', [1, 2]);
    answer = () => ({ ok: { lockState: 'unlocked', mainWindow: { visible: true }, explicitQuit: false } });
    console.log(Object.keys(await window.__QIRO_HOST__.invoke('ordered')).join(','));
    answer = () => { throw new Error('channel closed'); };
    try { await window.__QIRO_HOST__.invoke('x'); } catch (e) { console.log('rejected ' + typeof e + ' ' + e); }
    console.log(JSON.stringify(sent));
  )JS");
  // Bytes and arrays are announced by raw alone, without their content, and a call without
  // arguments sends an empty object. The call x is in the list although its answer throws, because
  // the message is recorded first. The three keys of the ordered reply must come back in the order
  // they were sent.
  EXPECT_EQ(out,
            "{\"sum\":5}\n"
            "rejected string unknown command\n"
            "null\n"
            "lockState,mainWindow,explicitQuit\n"
            "rejected string channel closed\n"
            "[{\"key\":\"secret-key\",\"cmd\":\"add\",\"args\":{\"a\":2,\"b\":3}},"
            "{\"key\":\"secret-key\",\"cmd\":\"nope\",\"args\":{}},"
            "{\"key\":\"secret-key\",\"cmd\":\"none\",\"args\":{}},"
            "{\"key\":\"secret-key\",\"cmd\":\"bytes\",\"raw\":true},"
            "{\"key\":\"secret-key\",\"cmd\":\"list\",\"raw\":true},"
            "{\"key\":\"secret-key\",\"cmd\":\"ordered\",\"args\":{}},"
            "{\"key\":\"secret-key\",\"cmd\":\"x\",\"args\":{}}]\n");
}

// Ids start at 7, so the first listener gets 7 and the one for the other event gets 8. Of the
// three deliveries only the first prints: the second carries a wrong key, and the third comes
// after unlisten.
TEST(BridgeScript, EventsReachTheirListenersOnlyWithTheWindowKey) {
  const std::string out = run_in_node(bridge_script("k1"), R"JS(
    let next = 7;
    answer = (m) => (m.cmd === 'plugin:event|listen' ? { ok: next++ } : { ok: null });
    const id = await window.__QIRO_HOST__.listen('qiro:desktop-state', (e) => console.log('got ' + JSON.stringify(e)));
    await window.__QIRO_HOST__.listen('other', () => console.log('wrong listener'));
    window.__QIRO_HOST_DELIVER__('k1', { event: 'qiro:desktop-state', payload: { type: 'lock-state' }, source: null });
    window.__QIRO_HOST_DELIVER__('forged', { event: 'qiro:desktop-state', payload: 1, source: 'main' });
    await window.__QIRO_HOST__.unlisten('qiro:desktop-state', id);
    window.__QIRO_HOST_DELIVER__('k1', { event: 'qiro:desktop-state', payload: 2, source: null });
    await window.__QIRO_HOST__.emitTo('main', 'qiro:ping');
    await window.__QIRO_HOST__.emit('qiro:all', { n: 1 });
    console.log(JSON.stringify(sent.slice(2)));
  )JS");
  // The slice skips the two listen messages. The emitTo call passes no payload, and null must
  // appear in its place.
  EXPECT_EQ(out,
            "got {\"event\":\"qiro:desktop-state\",\"payload\":{\"type\":\"lock-state\"},\"source\":null}\n"
            "[{\"key\":\"k1\",\"cmd\":\"plugin:event|unlisten\",\"args\":{\"event\":\"qiro:desktop-state\",\"id\":7}},"
            "{\"key\":\"k1\",\"cmd\":\"plugin:event|emit_to\",\"args\":{\"target\":\"main\",\"event\":\"qiro:ping\","
            "\"payload\":null}},"
            "{\"key\":\"k1\",\"cmd\":\"plugin:event|emit\",\"args\":{\"event\":\"qiro:all\",\"payload\":{\"n\":1}}}]\n");
}

// The functions' source text names the key variable but does not hold its value. The two
// assignments fail silently because the scenario runs outside strict mode; in strict mode they
// would throw and print FAILED.
TEST(BridgeScript, TheKeyStaysInsideAndTheBridgeCannotBeReplaced) {
  const std::string out = run_in_node(bridge_script("hidden-key-123"), R"JS(
    const host = window.__QIRO_HOST__;
    const texts = Object.values(host).map(String).join(' ') + String(window.__QIRO_HOST_DELIVER__);
    console.log(texts.includes('hidden-key-123') ? 'leaked' : 'hidden');
    window.__QIRO_HOST__ = { invoke: () => 'fake' };
    host.invoke = () => 'fake';
    console.log(window.__QIRO_HOST__ === host && Object.isFrozen(host) ? 'kept' : 'replaced');
  )JS");
  EXPECT_EQ(out, "hidden\nkept\n");
}

// The handler is deleted in text placed ahead of the bridge, so it is already gone when the bridge
// looks for it.
TEST(BridgeScript, WithoutTheMessageHandlerNoBridgeIsDefined) {
  const std::string out = run_in_node("delete window.webkit;\n" + bridge_script("k"), R"JS(
    console.log(typeof window.__QIRO_HOST__);
  )JS");
  EXPECT_EQ(out, "undefined\n");
}

// The replacement for addEventListener must be in place before the opener script runs, since that
// script registers its click handler at once. Each click waits one timer turn before counting
// messages, so a request made slightly later would still be noticed.
TEST(OpenerLinkScript, OpensNewWindowLinksOfTheFourSchemesThroughTheOpener) {
  const std::string out = run_in_node(bridge_script("k") + "\n" + R"JS(
    const clickHandlers = [];
    window.addEventListener = (type, handler) => { if (type === 'click') clickHandlers.push(handler); };
    globalThis.document = { baseURI: 'qiro://localhost/index.html' };
  )JS" + opener_link_script(), R"JS(
    const anchor = (href, target = '') => Object.assign(new HTMLAnchorElement(), { href, target });
    const click = async (node, keys = {}) => {
      const event = { defaultPrevented: false, button: 0, altKey: false, metaKey: false, ctrlKey: false, shiftKey: false,
        ...keys, composedPath: () => [{}, node, {}], preventDefault() { this.defaultPrevented = true; } };
      const before = sent.length;
      for (const handler of clickHandlers) handler(event);
      await new Promise((resolve) => setTimeout(resolve, 0));
      // Opened: sent to the opener, and the page's own navigation stopped.
      if (sent.length > before) return event.defaultPrevented ? 'opened' : 'opened-and-navigated';
      return 'left';
    };
    const results = [
      await click(anchor('https://example.org/a', '_blank')),
      await click(anchor('mailto:a@example.org', '_blank')),
      await click(anchor('https://example.org/b'), { ctrlKey: true }),
      await click(anchor('tel:+98211'), { shiftKey: true }),
      await click(anchor('https://example.org/c')),
      await click(anchor('javascript:alert(1)', '_blank')),
      await click(anchor('file:///etc/passwd', '_blank')),
      await click(anchor('https://example.org/d', '_blank'), { altKey: true }),
      await click(anchor('https://example.org/e', '_blank'), { button: 1 }),
      await click(anchor('https://example.org/f', '_blank'), { defaultPrevented: true }),
      await click({}, { ctrlKey: true }),
    ];
    console.log(results.join(' '));
    console.log(sent.map((m) => m.cmd + ' ' + m.args.url).join('\n'));
  )JS");
  // Four of the eleven clicks open. The others stay with the page for one reason each: no request
  // for a new window, two schemes outside the list, Alt held, the middle button, a click already
  // handled, and a node that is no link.
  EXPECT_EQ(out,
            "opened opened opened opened left left left left left left left\n"
            "plugin:opener|open_url https://example.org/a\n"
            "plugin:opener|open_url mailto:a@example.org\n"
            "plugin:opener|open_url https://example.org/b\n"
            "plugin:opener|open_url tel:+98211\n");
}

TEST(WindowKeys, AreFreshHexadecimalSecrets) {
  auto a = fresh_window_key();
  auto b = fresh_window_key();
  // Stops here when a key is missing, because reading an empty optional below would be undefined.
  ASSERT_TRUE(a && b);
  // regex_match has to cover the whole string, so a longer key fails as well.
  EXPECT_TRUE(std::regex_match(*a, std::regex("[0-9a-f]{32}")));
  EXPECT_NE(*a, *b);
}

}  // namespace
}  // namespace qiro::lib
