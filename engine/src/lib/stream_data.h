#pragma once
// A PDF stream's decoded bytes, never more than a limit: a few hundred bytes of compressed data
// can inflate to gigabytes (a flate bomb), and the real forms' largest packet is under 2 MB.
#include <cstddef>
#include <string>

#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif
#include <qpdf/QPDFObjectHandle.hh>

namespace bw {

// The XFA packets (template, datasets, ...): far above any real form's.
inline constexpr size_t kMaxPacketBytes = size_t(64) << 20;
// A page's content stream, a font's ToUnicode map.
inline constexpr size_t kMaxContentBytes = size_t(32) << 20;
inline constexpr size_t kMaxToUnicodeBytes = size_t(1) << 20;

// The stream's data decoded at `level`. Throws bw::Error naming `what` when it cannot be decoded
// or decodes to more than `limit` bytes (decoding stops there).
std::string decoded_stream(QPDFObjectHandle stream, qpdf_stream_decode_level_e level, size_t limit,
                           const std::string &what);

}  // namespace bw
