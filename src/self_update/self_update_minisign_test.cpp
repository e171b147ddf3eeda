/*
 * Checks the minisign verifier by signing one in-memory installer with test keys, damaging one
 * thing at a time and matching the exact error text. A signature is handled as the Base64 of a
 * four-line file, so most cases go through edit_signature, which decodes it, hands the lines to a
 * lambda and encodes them again. Each damaged signature or key then goes to verify_minisign, and
 * expect_error requires the given text together with the Signature kind. The fixture supplies the
 * release key, whose public half is the one verified against, and a second key for the mismatch
 * case.
 */
#include "self_update_minisign.h"

#include <gtest/gtest.h>

#include <functional>

#include "self_update_test_support.h"

namespace qiro::self_update {
namespace {

using testing::from_base64;
using testing::MinisignKey;
using testing::to_base64;

// The span borrows the text's memory. A temporary such as installer_ + "x" is still fine as an
// argument, because it lives until the end of the full call expression.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Splits a signature file into its four lines, lets a test change them, and joins them again.
std::string edit_signature(const std::string& signature_base64,
                           const std::function<void(std::vector<std::string>&)>& edit) {
  std::string file = from_base64(signature_base64);
  std::vector<std::string> lines;
  // A final newline adds no empty fifth line: start then equals the file size and the loop ends.
  // Without a newline, end is npos and substr clamps the length to the rest of the file.
  for (std::size_t start = 0; start < file.size();) {
    auto end = file.find('\n', start);
    lines.push_back(file.substr(start, end - start));
    start = end == std::string::npos ? file.size() : end + 1;
  }
  edit(lines);
  std::string joined;
  // Each line gets its newline back, including the last, so an unedited file comes back the same
  // if it ended in a newline.
  for (const auto& line : lines) joined += line + "\n";
  return to_base64(joined);
}

class MinisignTest : public ::testing::Test {
 protected:
  const MinisignKey* key_ = &testing::release_key();
  const MinisignKey* other_key_ = &testing::other_key();
  // The length 22 is passed explicitly because the literal contains a NUL, at which the plain
  // constructor would stop. With the padding the data is 5022 bytes.
  const std::string installer_ = std::string("MZ installer bytes \0\x01\x02", 22) + std::string(5000, 'q');
};

void expect_error(const UpdateResult<std::monostate>& result, std::string_view text) {
  // The assertion leaves this helper when the result is a success, so error() is read only on a
  // failure. The calling test carries on either way.
  ASSERT_FALSE(result.ok()) << "accepted";
  EXPECT_EQ(result.error().text, text);
  EXPECT_EQ(result.error().kind, UpdateErrorKind::Signature);
}

TEST_F(MinisignTest, ValidSignaturesPassInBothForms) {
  for (bool legacy : {false, true}) {
    auto signature = key_->sign(installer_, legacy);
    // The tool's own choice of algorithm, so that both code paths really run.
    std::string algorithm;
    (void)edit_signature(signature, [&](auto& lines) { algorithm = from_base64(lines[1]).substr(0, 2); });
    EXPECT_EQ(algorithm, legacy ? "Ed" : "ED");
    auto result = verify_minisign(bytes_of(installer_), signature, key_->public_key_base64());
    EXPECT_TRUE(result.ok()) << (legacy ? "legacy: " : "pre-hashed: ") << result.error().text;
  }
}

TEST_F(MinisignTest, TamperedBytesFailVerification) {
  for (bool legacy : {false, true}) {
    auto signature = key_->sign(installer_, legacy);
    std::string tampered = installer_;
    // Flips one bit in the padding, at index 2511, turning 'q' into 'p'. The length stays the same
    // here, while the next check appends a byte instead.
    tampered[tampered.size() / 2] ^= 0x01;
    expect_error(verify_minisign(bytes_of(tampered), signature, key_->public_key_base64()), kVerificationFailedText);
    expect_error(verify_minisign(bytes_of(installer_ + "x"), signature, key_->public_key_base64()),
                 kVerificationFailedText);
  }
}

TEST_F(MinisignTest, AnotherKeysSignatureIsNamedAsSuch) {
  auto signature = other_key_->sign(installer_);
  expect_error(verify_minisign(bytes_of(installer_), signature, key_->public_key_base64()), kDifferentKeyText);
}

TEST_F(MinisignTest, ChangedTrustedCommentFailsTheGlobalSignature) {
  // Only the trusted text changes, so the signature over the data still matches. The failure can
  // come only from the second signature, which covers that text.
  auto signature = edit_signature(key_->sign(installer_), [](auto& lines) {
    lines[2] = "trusted comment: timestamp:0\tfile:something-else.msi";
  });
  expect_error(verify_minisign(bytes_of(installer_), signature, key_->public_key_base64()), kVerificationFailedText);
}

TEST_F(MinisignTest, UnknownAlgorithmIsRefused) {
  auto signature = edit_signature(key_->sign(installer_), [](auto& lines) {
    std::string raw = from_base64(lines[1]);
    // Turns the algorithm "ED" into "EX" and leaves the key id and the signature bytes as they
    // were.
    raw[1] = 'X';
    lines[1] = to_base64(raw);
  });
  expect_error(verify_minisign(bytes_of(installer_), signature, key_->public_key_base64()), kUnexpectedAlgorithmText);
}

TEST_F(MinisignTest, GarbageIsAnEncodingError) {
  auto good = key_->sign(installer_);
  // These cover a file without the four-line structure, an empty one, missing lines, a shortened
  // signature, a last line that is not Base64 and a trusted comment without its prefix.
  const std::string garbage_signatures[] = {
      to_base64("this is not a minisign signature"),
      to_base64(""),
      edit_signature(good, [](auto& lines) { lines.resize(2); }),
      edit_signature(good, [](auto& lines) { lines[1] = lines[1].substr(0, 40); }),
      edit_signature(good, [](auto& lines) { lines[3] = "!!!"; }),
      edit_signature(good, [](auto& lines) { lines[2] = "comment: missing its prefix"; }),
  };
  for (const auto& signature : garbage_signatures)
    expect_error(verify_minisign(bytes_of(installer_), signature, key_->public_key_base64()), kInvalidEncodingText);

  for (const std::string& key : {to_base64("untrusted comment: x\nnot a key\n"), to_base64("RWQ="), std::string("")})
    expect_error(verify_minisign(bytes_of(installer_), good, key), kInvalidEncodingText);
}

TEST_F(MinisignTest, SignatureTextThatIsNotBase64IsRefusedFirst) {
  // Both inputs are malformed, so the expected text also fixes the order: the signature is decoded
  // before the key.
  expect_error(verify_minisign(bytes_of(installer_), "not*base64!", "also not base64"),
               "the update signature is not valid Base64");
}

}  // namespace
}  // namespace qiro::self_update
