/*
 * Produces real inputs for the update tests by running outside tools: Python writes the ZIP
 * archives, and minisign makes keys and signatures. Files are the way in and out: the inputs are
 * written to a temporary directory, the tool runs with its output going to a log, and a nonzero
 * result throws with that log in the message. A MinisignKey keeps its directory for its whole
 * life, because signing reads the secret key from there each time. The installer contents are
 * built in memory and carry only headers.
 */
#include "self_update_test_support.h"

#include <sodium.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace qiro::self_update::testing {

using platform::testing::read_file;
using platform::testing::run_program;
using platform::testing::write_file;

std::string to_base64(std::string_view bytes) {
  // The macro counts the terminating NUL: 3 bytes need 4 characters plus 1, so out has size 5
  // until the resize below.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

std::string from_base64(std::string_view text) {
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  // Decoded bytes never outnumber the characters, so text.size() is room enough. With no
  // characters to ignore and no end pointer, a line break or trailing text makes the call fail.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    throw std::runtime_error("not Base64");
  out.resize(length);
  return out;
}

std::string msi_content(char filler) {
  std::string b(4096, filler);
  b.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  b[0x1C] = '\xFE';  // byte order FFFE
  b[0x1D] = '\xFF';
  return b;
}

std::string exe_content(char filler) {
  std::string b(2048, filler);
  b[0] = 'M';
  b[1] = 'Z';
  // The length is given because the literal contains NULs. Read as little-endian, the bytes are
  // 0x80, the offset where the PE signature goes next.
  b.replace(0x3C, 4, std::string("\x80\x00\x00\x00", 4));  // e_lfanew
  b.replace(0x80, 4, std::string("PE\0\0", 4));
  return b;
}

std::string make_zip(const std::vector<ZipEntry>& entries, const std::string& comment) {
  platform::testing::TemporaryDirectory dir;
  nlohmann::json spec = nlohmann::json::array();
  int k = 0;
  for (const auto& e : entries) {
    // Contents are stored under numbered names, so an entry name with slashes, or one used twice,
    // reaches only the archive and never the file system.
    auto file = dir.path() / ("content-" + std::to_string(k++));
    write_file(file, e.content);
    spec.push_back({{"name", e.name}, {"file", file.string()}, {"deflate", e.deflate}});
  }
  write_file(dir.path() / "spec.json", nlohmann::json{{"entries", spec}, {"comment", comment}}.dump());
  const char* script =
      "import json, sys, zipfile\n"
      "spec = json.load(open(sys.argv[2]))\n"
      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
      "    z.comment = spec['comment'].encode()\n"
      "    for e in spec['entries']:\n"
      "        method = zipfile.ZIP_DEFLATED if e['deflate'] else zipfile.ZIP_STORED\n"
      "        z.write(e['file'], e['name'], compress_type=method)\n";
  auto out = dir.path() / "archive.zip";
  if (run_program({QIRO_TEST_PYTHON, "-c", script, out.string(), (dir.path() / "spec.json").string()},
                  dir.path() / "python.log") != 0)
    throw std::runtime_error("python could not write the archive: " + read_file(dir.path() / "python.log"));
  return read_file(out);
}

MinisignKey::MinisignKey() {
  auto dir = dir_.path();
  // -W: no password on the throwaway secret key.
  if (run_program({QIRO_TEST_MINISIGN, "-G", "-W", "-p", (dir / "key.pub").string(), "-s", (dir / "key.sec").string()},
                  dir / "minisign.log") != 0)
    throw std::runtime_error("minisign could not make a key: " + read_file(dir / "minisign.log"));
}

std::string MinisignKey::public_key_base64() const { return to_base64(read_file(dir_.path() / "key.pub")); }

std::string MinisignKey::sign(std::string_view bytes, bool legacy) const {
  // Shared by all keys and atomic, so that calls from several threads do not write the same
  // payload or signature file.
  static std::atomic<int> counter{0};
  auto dir = dir_.path();
  auto file = dir / ("payload-" + std::to_string(counter++));
  write_file(file, bytes);
  std::vector<std::string> command = {QIRO_TEST_MINISIGN, "-S", "-s", (dir / "key.sec").string(), "-m", file.string(),
                                      "-t", "release for tests"};
  if (legacy) command.push_back("-l");
  if (run_program(command, dir / "minisign.log") != 0)
    throw std::runtime_error("minisign could not sign: " + read_file(dir / "minisign.log"));
  // minisign puts the signature beside the payload, with ".minisig" added to its name.
  return to_base64(read_file(file.string() + ".minisig"));
}

const MinisignKey& release_key() {
  // Made on the first call. other_key has a static of its own, so the two are different keys.
  static const MinisignKey key;
  return key;
}

const MinisignKey& other_key() {
  static const MinisignKey key;
  return key;
}

// The list goes by position. A member added to UpdateDeps needs its place both here and in
// with_http to be carried over.
UpdateDeps with_installer(const UpdateDeps& d, platform::Installer& installer) {
  return {d.build_settings, d.facility, d.current_version, d.http, installer, d.exit, d.process_arguments, d.verify,
          d.user_agent, d.stop};
}

UpdateDeps with_http(const UpdateDeps& d, platform::HttpClient& http) {
  return {d.build_settings, d.facility, d.current_version, http, d.installer, d.exit, d.process_arguments, d.verify,
          d.user_agent, d.stop};
}

}  // namespace qiro::self_update::testing
