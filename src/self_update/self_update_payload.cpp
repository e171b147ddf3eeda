/*
 * Decides from the bytes alone whether a download is an MSI, an executable or a ZIP holding one of
 * them, and returns the installer's bytes. A bare installer is moved straight through. For a ZIP,
 * the end record is searched from the back, it locates the central directory, and the directory's
 * entries are walked in order. An entry with an installer's name is extracted, checked against its
 * CRC and then put through the same content test as a bare download. Lengths and offsets come from
 * the input, so each is compared with the bounds before it is used.
 */
#include "self_update_payload.h"

#include <zlib.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string>

namespace qiro::self_update {
namespace {

using Bytes = std::span<const std::uint8_t>;

// Failures in this code share the Install kind and differ only in their text.
UpdateError install_error(std::string text) { return {UpdateErrorKind::Install, std::move(text)}; }

// Little-endian fields; the caller has checked the bounds.
std::uint32_t u16(Bytes b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
// The top byte is widened before the shift, because a value such as 0x80 moved left by 24 does not
// fit a signed int. The lower three bytes stay within int.
std::uint32_t u32(Bytes b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Subtracts rather than adding at and length, so a huge length cannot wrap around. With 100 bytes,
// at 98 and length 4, the first test passes and 4 <= 2 fails.
bool fits(Bytes b, std::uint64_t at, std::uint64_t length) { return at <= b.size() && length <= b.size() - at; }

// Compound-file header: magic, then the byte-order mark FFFE at 0x1C.
bool is_msi(Bytes b) {
  static constexpr std::uint8_t kMagic[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  // The size test comes first and short-circuits, so the magic and the field at 0x1C are read only
  // when they exist.
  return b.size() >= 512 && std::equal(std::begin(kMagic), std::end(kMagic), b.begin()) && u16(b, 0x1C) == 0xFFFE;
}

// DOS header "MZ" whose e_lfanew (at 0x3C) points at a "PE\0\0" signature inside the file.
bool is_exe(Bytes b) {
  if (b.size() < 64 || b[0] != 'M' || b[1] != 'Z') return false;
  // The 64-byte minimum covers this field, which ends at 0x3F. The offset it holds may be any
  // 32-bit value, hence the fits call before the signature is read.
  std::uint32_t pe = u32(b, 0x3C);
  return fits(b, pe, 4) && b[pe] == 'P' && b[pe + 1] == 'E' && b[pe + 2] == 0 && b[pe + 3] == 0;
}

std::optional<InstallerKind> kind_of(Bytes b) {
  if (is_msi(b)) return InstallerKind::Msi;
  if (is_exe(b)) return InstallerKind::Exe;
  return std::nullopt;
}

// Looks for a local file header, so an archive with no entries, which begins with its end record,
// does not count as a ZIP here.
bool is_zip(Bytes b) { return b.size() >= 4 && b[0] == 'P' && b[1] == 'K' && b[2] == 3 && b[3] == 4; }

bool has_installer_name(std::string_view name) {
  if (name.size() < 4 || name.back() == '/') return false;
  std::string tail(name.substr(name.size() - 4));
  // Only the last four characters are folded, so "setup.EXE" matches and "setup.msi.txt" does not.
  // The unsigned char parameter matters because tolower is undefined for negative values.
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == ".msi" || tail == ".exe";
}

// ZIP layout (all little-endian):
//   end of central directory: "PK\5\6", disk (2), directory disk (2), entries here (2),
//     entries (2), directory size (4), directory offset (4), comment length (2), comment
//   directory entry: "PK\1\2", made by (2), needed (2), flags (2), method (2), time (2),
//     date (2), crc-32 (4), packed size (4), size (4), name length (2), extra length (2),
//     comment length (2), disk (2), attributes (2 + 4), local header offset (4), name, ...
//   local header: "PK\3\4", needed (2), flags (2), method (2), time (2), date (2), crc-32 (4),
//     packed size (4), size (4), name length (2), extra length (2), name, extra, data
constexpr std::size_t kEndRecordBytes = 22;
constexpr std::size_t kDirectoryEntryBytes = 46;
constexpr std::size_t kLocalHeaderBytes = 30;
// The signatures are written as u32 reads them: the bytes 'P', 'K', 5, 6 become 0x06054b50.
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kDirectorySignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;

// Filled from the central directory. The local header is used only to check its signature and to
// find where the data starts.
struct ZipEntry {
  std::string name;
  std::uint32_t flags, method, crc, packed_size, size, local_offset;
};

// Allocates the declared size up front, so the caller must have limited it first. The whole output
// is produced by a single inflate call.
UpdateResult<std::vector<std::uint8_t>> inflate_raw(Bytes packed, std::uint32_t size) {
  std::vector<std::uint8_t> out(size);
  z_stream stream{};
  // Negative window bits select raw deflate, the form ZIP stores, without a zlib header or
  // trailer.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return install_error("the update archive could not be read");
  stream.next_in = const_cast<Bytef*>(packed.data());
  stream.avail_in = static_cast<uInt>(packed.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  int status = inflate(&stream, Z_FINISH);
  // Both parts are needed: a stream may end properly and still yield fewer bytes than were
  // declared.
  bool complete = status == Z_STREAM_END && stream.total_out == size;
  inflateEnd(&stream);
  // A stream that wants to write past its declared size stops with Z_BUF_ERROR here.
  if (!complete) return install_error("the update archive is damaged");
  return out;
}

// data_end is the offset of the central directory, and an entry's packed data must end at or
// before it.
UpdateResult<std::vector<std::uint8_t>> extract(Bytes zip, const ZipEntry& entry, std::uint64_t data_end) {
  if (entry.flags & 1) return install_error("the update archive's installer is encrypted");
  // Has to precede inflate_raw, which allocates this many bytes.
  if (entry.size > kMaxExtractedBytes) return install_error("the installer in the update archive is too large");
  if (!fits(zip, entry.local_offset, kLocalHeaderBytes) || u32(zip, entry.local_offset) != kLocalSignature)
    return install_error("the update archive is damaged");
  // The name and extra lengths are taken from the local header, since its extra field may differ
  // from the directory's. With offset 0, a 9-byte name and no extra field, the data starts at 39.
  // The 64-bit sum cannot wrap.
  std::uint64_t data = std::uint64_t{entry.local_offset} + kLocalHeaderBytes + u16(zip, entry.local_offset + 26) +
                       u16(zip, entry.local_offset + 28);
  if (data > data_end || entry.packed_size > data_end - data) return install_error("the update archive is damaged");
  Bytes packed = zip.subspan(static_cast<std::size_t>(data), entry.packed_size);

  std::vector<std::uint8_t> out;
  if (entry.method == 0) {
    if (entry.packed_size != entry.size) return install_error("the update archive is damaged");
    out.assign(packed.begin(), packed.end());
  } else if (entry.method == 8) {
    auto inflated = inflate_raw(packed, entry.size);
    if (!inflated.ok()) return inflated.error();
    out = std::move(inflated).value();
  } else {
    return install_error("the update archive uses an unsupported compression method");
  }
  // The CRC is taken over the unpacked bytes, so it covers stored and deflated entries alike. The
  // size limit above keeps the length within uInt.
  if (crc32(0, out.data(), static_cast<uInt>(out.size())) != entry.crc)
    return install_error("the update archive is damaged");
  return out;
}

UpdateResult<InstallerPayload> installer_from_zip(Bytes zip) {
  // The end record sits in the last 22 bytes plus at most a 65535-byte comment.
  std::optional<std::size_t> end;
  if (zip.size() >= kEndRecordBytes) {
    // For 100000 bytes the search runs from 99978 down to 34443; for 100 bytes it runs from 78
    // down to 0. The decrement inside the loop condition lets it reach 0 without the unsigned
    // index wrapping.
    std::size_t lowest = zip.size() - kEndRecordBytes > 0xFFFF ? zip.size() - kEndRecordBytes - 0xFFFF : 0;
    for (std::size_t at = zip.size() - kEndRecordBytes + 1; at-- > lowest;) {
      // The comment length must also fit in the file, which rules out many chance matches of the
      // signature inside a comment.
      if (u32(zip, at) == kEndSignature && at + kEndRecordBytes + u16(zip, at + 20) <= zip.size()) {
        end = at;
        break;
      }
    }
  }
  if (!end) return install_error("the update archive is damaged");
  std::uint32_t entries = u16(zip, *end + 10);
  std::uint32_t directory_size = u32(zip, *end + 12);
  std::uint32_t directory_offset = u32(zip, *end + 16);
  if (u16(zip, *end + 4) != 0 || u16(zip, *end + 6) != 0 || u16(zip, *end + 8) != entries)
    return install_error("multi-part update archives are not supported");
  // All-ones values are markers saying that the real numbers are in ZIP64 records, so they must
  // not be used as sizes or offsets.
  if (entries == 0xFFFF || directory_size == 0xFFFFFFFF || directory_offset == 0xFFFFFFFF)
    return install_error("ZIP64 update archives are not supported");
  if (std::uint64_t{directory_offset} + directory_size > *end) return install_error("the update archive is damaged");

  std::size_t at = directory_offset;
  std::size_t directory_end = std::size_t{directory_offset} + directory_size;
  for (std::uint32_t k = 0; k < entries; ++k) {
    // The first comparison protects the subtraction in the second from wrapping.
    if (at > directory_end || directory_end - at < kDirectoryEntryBytes || u32(zip, at) != kDirectorySignature)
      return install_error("the update archive is damaged");
    std::size_t name_length = u16(zip, at + 28);
    std::size_t entry_bytes = kDirectoryEntryBytes + name_length + u16(zip, at + 30) + u16(zip, at + 32);
    if (directory_end - at < entry_bytes) return install_error("the update archive is damaged");
    ZipEntry entry{std::string(reinterpret_cast<const char*>(zip.data() + at + kDirectoryEntryBytes), name_length),
                   u16(zip, at + 8),
                   u16(zip, at + 10),
                   u32(zip, at + 16),
                   u32(zip, at + 20),
                   u32(zip, at + 24),
                   u32(zip, at + 42)};
    // Advances before the checks below, so that continue moves on to the next entry.
    at += entry_bytes;
    if (entry.size == 0xFFFFFFFF || entry.packed_size == 0xFFFFFFFF || entry.local_offset == 0xFFFFFFFF)
      return install_error("ZIP64 update archives are not supported");
    if (!has_installer_name(entry.name)) continue;
    // A candidate that cannot be extracted ends the search with its error. One that extracts but
    // is not an installer is passed over.
    auto content = extract(zip, entry, directory_offset);
    if (!content.ok()) return content.error();
    if (auto kind = kind_of(content.value())) return InstallerPayload{*kind, std::move(content).value()};
  }
  return install_error("the update archive holds no installer");
}

}  // namespace

// The kind is worked out before the bytes are moved into the payload. For an archive, the helpers
// only view this vector, which outlives the call, and the result owns a separate buffer.
UpdateResult<InstallerPayload> recognise_installer(std::vector<std::uint8_t> bytes) {
  if (auto kind = kind_of(bytes)) return InstallerPayload{*kind, std::move(bytes)};
  if (is_zip(bytes)) return installer_from_zip(bytes);
  return install_error("the update is not a recognised installer (an MSI package, an executable or a ZIP archive "
                       "holding one)");
}

}  // namespace qiro::self_update
