/*
 * Checks a minisign signature over a block of bytes with libsodium. verify_minisign decodes the
 * outer Base64 of the signature and the key, has parse_signature and parse_public_key split the
 * decoded files into lines and fixed-size fields, and compares the key ids. It then verifies two
 * signatures with the same key: one over the data or its hash, one over the first signature plus
 * the trusted comment. Success is returned only after both hold; failures come back as Signature
 * errors.
 */
#include "self_update_minisign.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

namespace qiro::self_update {
namespace {

constexpr std::size_t kKeyIdBytes = 8;
// Two algorithm letters, the key id, then the key: 2 + 8 + 32 = 42 bytes. The signature line below
// has the same layout with 64 bytes at the end, 74 in all.
constexpr std::size_t kPublicKeyLineBytes = 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES;
constexpr std::size_t kSignatureLineBytes = 2 + kKeyIdBytes + crypto_sign_BYTES;
constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

UpdateError signature_error(std::string_view text) { return {UpdateErrorKind::Signature, std::string(text)}; }

// Needed before decode_base64, which skips no whitespace: a newline at the end of a pasted key
// would otherwise make it fail.
std::string_view trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  // Rounds up so that a length that is no multiple of four still fits: 5 characters give 5 / 4 * 3
  // + 3 = 6 bytes. The vector is cut to the decoded length afterwards.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium can report success after stopping at a foreign character, so
  // the end must also match the end of the text. The original variant requires padding.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(length);
  return out;
}

// The returned views point into `text`, so the decoded file must outlive them. A final newline
// adds no empty line: "a\nb\n" gives two lines, as does "a\r\nb".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (newline == std::string_view::npos) break;
    text.remove_prefix(newline + 1);
  }
  return lines;
}

struct PublicKey {
  std::array<std::uint8_t, kKeyIdBytes> key_id;
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> key;
};

// The arrays start without values; parse_signature fills them all before it returns the struct.
struct Signature {
  bool prehashed = false;
  std::array<std::uint8_t, kKeyIdBytes> key_id;
  std::array<std::uint8_t, crypto_sign_BYTES> signature;
  std::string trusted_comment;
  std::array<std::uint8_t, crypto_sign_BYTES> global_signature;
};

// The key arrives as a whole key file in Base64, whose second line is Base64 again, hence the two
// decodes. The size check must precede the reads of the letters and the copies, which rely on all
// 42 bytes being there.
UpdateResult<PublicKey> parse_public_key(std::string_view file_base64) {
  auto file = decode_base64(trim(file_base64));
  if (!file) return signature_error(kInvalidEncodingText);
  auto lines = lines_of({reinterpret_cast<const char*>(file->data()), file->size()});
  if (lines.size() < 2 || !lines[0].starts_with(kUntrustedPrefix)) return signature_error(kInvalidEncodingText);
  auto bytes = decode_base64(trim(lines[1]));
  if (!bytes || bytes->size() != kPublicKeyLineBytes) return signature_error(kInvalidEncodingText);
  if ((*bytes)[0] != 'E' || (*bytes)[1] != 'd') return signature_error(kUnexpectedAlgorithmText);
  PublicKey key;
  std::copy_n(bytes->begin() + 2, kKeyIdBytes, key.key_id.begin());
  std::copy_n(bytes->begin() + 2 + kKeyIdBytes, key.key.size(), key.key.begin());
  return key;
}

// Expects an already decoded file of four lines: untrusted comment, signature, trusted comment,
// global signature. Further lines are ignored.
UpdateResult<Signature> parse_signature(std::string_view file) {
  auto lines = lines_of(file);
  if (lines.size() < 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix))
    return signature_error(kInvalidEncodingText);
  auto bytes = decode_base64(trim(lines[1]));
  auto global = decode_base64(trim(lines[3]));
  if (!bytes || bytes->size() != kSignatureLineBytes || !global || global->size() != crypto_sign_BYTES)
    return signature_error(kInvalidEncodingText);
  Signature signature;
  // "Ed" means the signature covers the data itself, "ED" that it covers a hash of it.
  if ((*bytes)[0] == 'E' && (*bytes)[1] == 'd')
    signature.prehashed = false;
  else if ((*bytes)[0] == 'E' && (*bytes)[1] == 'D')
    signature.prehashed = true;
  else
    return signature_error(kUnexpectedAlgorithmText);
  std::copy_n(bytes->begin() + 2, kKeyIdBytes, signature.key_id.begin());
  std::copy_n(bytes->begin() + 2 + kKeyIdBytes, crypto_sign_BYTES, signature.signature.begin());
  // Only the text after the prefix is kept, because that is what the global signature covers.
  signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  std::copy(global->begin(), global->end(), signature.global_signature.begin());
  return signature;
}

// sodium_init returns 0 the first time, 1 when already initialised and -1 on failure, so only a
// negative result aborts.
void initialise_sodium_once() {
  // sodium_init is safe to call from several threads and more than once.
  if (sodium_init() < 0) std::abort();
}

}  // namespace

UpdateResult<std::monostate> verify_minisign(std::span<const std::uint8_t> data, std::string_view signature_base64,
                                             std::string_view public_key_base64) {
  initialise_sodium_once();
  auto signature_file = decode_base64(trim(signature_base64));
  if (!signature_file) return signature_error("the update signature is not valid Base64");
  auto signature =
      parse_signature({reinterpret_cast<const char*>(signature_file->data()), signature_file->size()});
  if (!signature.ok()) return signature.error();
  auto key = parse_public_key(public_key_base64);
  if (!key.ok()) return key.error();
  const Signature& sig = signature.value();
  // A matching id proves nothing by itself; it gives a mismatched key its own message instead of a
  // failed verification.
  if (sig.key_id != key.value().key_id) return signature_error(kDifferentKeyText);

  // Declared outside the branch because signed_bytes may point into it until the verification
  // below.
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash;
  std::span<const std::uint8_t> signed_bytes = data;
  if (sig.prehashed) {
    // An unkeyed BLAKE2b hash of 64 bytes, the form that minisign signs in prehashed mode.
    crypto_generichash(hash.data(), hash.size(), data.data(), data.size(), nullptr, 0);
    signed_bytes = hash;
  }
  if (crypto_sign_verify_detached(sig.signature.data(), signed_bytes.data(), signed_bytes.size(),
                                  key.value().key.data()) != 0)
    return signature_error(kVerificationFailedText);

  // The trusted comment is bound to this signature by the global signature.
  std::vector<std::uint8_t> global_message(sig.signature.begin(), sig.signature.end());
  // The order matters: the 64 signature bytes first, then the comment without its prefix. An
  // 11-character comment makes a message of 75 bytes.
  global_message.insert(global_message.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
  if (crypto_sign_verify_detached(sig.global_signature.data(), global_message.data(), global_message.size(),
                                  key.value().key.data()) != 0)
    return signature_error(kVerificationFailedText);
  return std::monostate{};
}

}  // namespace qiro::self_update
