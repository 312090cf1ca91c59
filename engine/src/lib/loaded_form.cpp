/*
 * Opens an encrypted XFA form and gathers what an incremental update needs: the decoded datasets
 * and template packets, the object numbers of the packets, the root and the encryption dictionary,
 * the trailer's /ID and /Size, the encryption parameters, and the offset of the last
 * cross-reference section. load reads the file whole, parses it with qpdf and runs its checks in
 * order, throwing Error at the first one that fails. load_form wraps it so that any other standard
 * exception also comes out as Error.
 */
#include "lib/loaded_form.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string_view>

#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "lib/error.h"
#include "lib/stream_data.h"

namespace bw {

namespace {

// Reads in 64 KiB chunks until a short read, then uses ferror to tell an I/O error from end of
// file; errno is saved before fclose can change it.
std::string read_file(const std::string &path) {
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) throw Error(path + ": " + std::strerror(errno));
    std::string bytes;
    char buf[1 << 16];
    for (;;) {
        size_t n = std::fread(buf, 1, sizeof buf, f);
        bytes.append(buf, n);
        if (n < sizeof buf) break;
    }
    bool failed = std::ferror(f) != 0;
    int err = errno;
    std::fclose(f);
    if (failed) throw Error(path + ": " + std::strerror(err));
    return bytes;
}

// The number after the last "startxref" of the file.
uint64_t last_startxref(std::string_view bytes) {
    // Takes the last occurrence because each incremental update appends its own startxref.
    // Example: "startxref\r\n12345\r\n%%EOF" gives 12345.
    size_t at = bytes.rfind("startxref");
    if (at == std::string_view::npos) throw Error("no startxref");
    size_t i = at + 9;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\n' ||
                                bytes[i] == '\r' || bytes[i] == '\f'))
        ++i;
    size_t j = i;
    while (j < bytes.size() && bytes[j] >= '0' && bytes[j] <= '9') ++j;
    uint64_t value = 0;
    auto r = std::from_chars(bytes.data() + i, bytes.data() + j, value);
    // No digits at all is an error, and so is a number too large for 64 bits.
    if (i == j || r.ec == std::errc::invalid_argument) throw Error("startxref: no number");
    if (r.ec == std::errc::result_out_of_range) throw Error("startxref: number out of range");
    return value;
}

// A packet's XML. Only the lossless filters are undone: a packet behind an image filter (DCT,
// JBIG2, ...) is not XML, and qpdf 11.3 (gnutls crypto) crashes when it runs the DCT decoder
// straight after AES decryption on data that is not a JPEG image.
std::string stream_bytes(QPDFObjectHandle stream, const char *packet) {
    return decoded_stream(stream, qpdf_dl_specialized, kMaxPacketBytes, std::string(packet) + " packet");
}

// Returns the handle unchanged, or throws naming `what` when it is not a dictionary.
QPDFObjectHandle dictionary(QPDFObjectHandle h, const char *what) {
    if (!h.isDictionary()) throw Error(std::string(what) + " is not a dictionary");
    return h;
}

LoadedForm load(const std::string &path) {
    const std::string bytes = read_file(path);

    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile(path.c_str(), bytes.data(), bytes.size(), "");

    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle root_ref = trailer.getKey("/Root");
    QPDFObjectHandle root = dictionary(root_ref, "Root");

    if (!root.hasKey("/AcroForm")) throw Error("no AcroForm");
    QPDFObjectHandle acroform = dictionary(root.getKey("/AcroForm"), "AcroForm");

    if (!acroform.hasKey("/XFA")) throw Error("no XFA");
    QPDFObjectHandle xfa = acroform.getKey("/XFA");
    if (!xfa.isArray()) throw Error("XFA is not an array");

    LoadedForm form;
    QPDFObjectHandle datasets, templ;
    bool have_datasets = false, have_template = false;
    const int n = xfa.getArrayNItems();
    // Every index is looked at; a name in the last place has no packet and is ignored.
    for (int i = 0; i + 1 < n; ++i) {
        QPDFObjectHandle name = xfa.getArrayItem(i);
        if (!name.isString()) continue;
        const std::string s = name.getStringValue();
        QPDFObjectHandle next = xfa.getArrayItem(i + 1);
        // A later pair with the same name replaces an earlier one. An object number of 0 means the
        // packet is a direct object.
        if (s == "datasets") {
            datasets = next;
            have_datasets = true;
            form.datasets_object = next.isIndirect() ? static_cast<uint32_t>(next.getObjectID()) : 0;
        } else if (s == "form") {
            form.form_object = next.isIndirect() ? static_cast<uint32_t>(next.getObjectID()) : 0;
        } else if (s == "template") {
            templ = next;
            have_template = true;
        }
    }

    if (!have_datasets) throw Error("no datasets");
    if (!datasets.isStream()) throw Error("not stream");
    // Datasets that fail to decode stop the load, unlike the template below.
    form.datasets = stream_bytes(datasets, "datasets");

    if (have_template) {
        // A template that fails to decode is recorded in template_error and the load goes on. A
        // template that is not a stream leaves template_ empty and records no error.
        try {
            if (templ.isStream()) form.template_ = stream_bytes(templ, "template");
        } catch (const std::exception &e) {
            form.template_.reset();
            form.template_error = e.what();
        }
    }

    // Only encrypted files are accepted.
    if (!trailer.hasKey("/Encrypt")) throw Error("not encrypted");
    QPDFObjectHandle encrypt_ref = trailer.getKey("/Encrypt");
    QPDFObjectHandle encrypt = dictionary(encrypt_ref, "Encrypt");

    // The offset that the next update's trailer points back to.
    form.prev_xref = last_startxref(bytes);

    // An absent /O leaves owner_key empty; an absent /Length or /EncryptMetadata keeps the
    // defaults of 128 and true.
    QPDFObjectHandle o = encrypt.getKey("/O");
    if (o.isString()) form.owner_key = o.getStringValue();
    QPDFObjectHandle p = encrypt.getKey("/P");
    if (!p.isInteger()) throw Error("no P");
    // /P is read as a signed 32-bit value.
    form.permissions = static_cast<int32_t>(p.getIntValue());
    QPDFObjectHandle length = encrypt.getKey("/Length");
    if (length.isInteger()) form.key_bits = static_cast<uint32_t>(length.getIntValue());
    QPDFObjectHandle em = encrypt.getKey("/EncryptMetadata");
    if (em.isBool()) form.encrypt_metadata = em.getBoolValue();

    QPDFObjectHandle id = trailer.getKey("/ID");
    if (id.isArray()) {
        if (id.getArrayNItems() > 0 && id.getArrayItem(0).isString())
            form.id0 = id.getArrayItem(0).getStringValue();
        if (id.getArrayNItems() > 1 && id.getArrayItem(1).isString())
            form.id1 = id.getArrayItem(1).getStringValue();
    }
    // Object number and generation of the trailer's references; a direct /Root or /Encrypt gives
    // number 0.
    form.root = {static_cast<uint64_t>(root_ref.getObjectID()),
                 static_cast<uint16_t>(root_ref.getGeneration())};
    form.encrypt = {static_cast<uint64_t>(encrypt_ref.getObjectID()),
                    static_cast<uint16_t>(encrypt_ref.getGeneration())};
    QPDFObjectHandle size = trailer.getKey("/Size");
    if (size.isInteger()) form.size = static_cast<uint32_t>(size.getIntValue());
    return form;
}

}  // namespace

// Errors and allocation failures pass through; qpdf's exceptions and other standard exceptions
// become Error with the same message.
LoadedForm load_form(const std::string &path) {
    try {
        return load(path);
    } catch (const Error &) {
        throw;
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const std::exception &e) {
        throw Error(e.what());
    }
}

}  // namespace bw
