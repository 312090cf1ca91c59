/*
 * Reads a PDF form file whole and reports which form and edition it is, its title, how many
 * incremental updates it carries, whether usage rights are present and whether its certification
 * signature holds. form_info parses the bytes with qpdf, takes the XFA template packet from
 * /AcroForm, and scans it with template_facts for the footer's form number and the root subform's
 * title. The certification comes from /Perms /DocMDP: certification_of cuts the signed ranges and
 * the DER signature out of the raw bytes, and check_signature verifies them with OpenSSL. The
 * update count is read from the raw bytes only after the parse succeeds.
 */
#include "lib/form_info.h"

#include <cstring>
#include <memory>
#include <regex>
#include <string_view>

#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/x509.h>

#include <pugixml.hpp>

#include "lib/atomic_file.h"
#include "lib/error.h"
#include "lib/stream_data.h"
#include "lib/xml_helpers.h"

namespace bw {

namespace {

using xml::local_name;

// ---- the template's own words ----

struct TemplateFacts {
    // Each one stays empty when the template cannot be parsed or states nothing of the kind.
    std::optional<std::string> form, edition, title;
};

// A parse failure gives empty facts rather than an error, so a file with an unreadable template
// still yields the rest of its information.
TemplateFacts template_facts(const std::string &template_xml) {
    TemplateFacts facts;
    pugi::xml_document doc;
    try {
        xml::parse(doc, template_xml);
    } catch (const Error &) {
        return facts;
    }
    // The footer's form number: a draw named "formNum" first, else the first text that reads so.
    std::optional<std::pair<std::string, std::string>> named, any;
    // Depth first in document order without recursion; `in_form_num` counts the open "formNum"s.
    const pugi::xml_node top = doc.document_element();
    for (pugi::xml_node n = top.first_child(); n && n != top;) {
        if (n.type() == pugi::node_element && local_name(n) == "text") {
            std::string text = xml::trimmed_text(n);
            // Texts over 200 characters are not searched, which bounds the regex work for each
            // node.
            auto found = text.size() <= 200 ? form_number_and_edition(text) : std::nullopt;
            if (found) {
                bool in_form_num = false;
                // Walks up every ancestor, so a text nested at any depth under a node named
                // "formNum" counts as named.
                for (pugi::xml_node p = n.parent(); p && !in_form_num; p = p.parent())
                    in_form_num = std::string_view(p.attribute("name").value()) == "formNum";
                if (in_form_num && !named) named = found;
                if (!any) any = found;
                // The search ends once a named match exists; until then the first match of any
                // kind is kept as a fallback, so a template whose only match lies outside
                // "formNum" still reports it.
                if (named) break;
            }
        }
        // Advance: descend to the first child, else climb until an ancestor has a next sibling;
        // coming back to `top` ends the walk.
        if (pugi::xml_node c = n.first_child()) {
            n = c;
            continue;
        }
        while (n && n != top && !n.next_sibling()) n = n.parent();
        if (!n || n == top) break;
        n = n.next_sibling();
    }
    if (auto chosen = named ? named : any) {
        facts.form = chosen->first;
        facts.edition = chosen->second;
    }
    // <desc><text name="title"> of the form's root subform.
    pugi::xml_node root = doc.document_element();
    // Only the first subform child of the root is examined (see the break below), and within it
    // the last non-empty title text found wins.
    for (pugi::xml_node sub = root.first_child(); sub; sub = sub.next_sibling()) {
        if (local_name(sub) != "subform") continue;
        for (pugi::xml_node desc = sub.first_child(); desc; desc = desc.next_sibling()) {
            if (local_name(desc) != "desc") continue;
            for (pugi::xml_node t = desc.first_child(); t; t = t.next_sibling())
                if (local_name(t) == "text" && std::string_view(t.attribute("name").value()) == "title") {
                    std::string title = xml::trimmed_text(t);
                    if (!title.empty()) facts.title = title;
                }
        }
        break;
    }
    return facts;
}

std::optional<std::string> template_packet(QPDFObjectHandle acroform) {
    if (!acroform.isDictionary()) return std::nullopt;
    QPDFObjectHandle xfa = acroform.getKey("/XFA");
    if (xfa.isStream()) {
        // The whole XFA is in one stream: the template is the slice from "<template" through the
        // end of "</template>" (11 characters), so the result keeps both tags.
        const std::string all = decoded_stream(xfa, qpdf_dl_generalized, kMaxPacketBytes, "XFA");
        auto start = all.find("<template");
        auto end = all.find("</template>");
        if (start == std::string::npos || end == std::string::npos || end < start) return std::nullopt;
        return all.substr(start, end + 11 - start);
    }
    if (!xfa.isArray()) return std::nullopt;
    // The array holds name, packet pairs; looking at every index rather than stepping by two also
    // finds a pair that starts at an odd position. The first "template" name followed by a stream
    // wins.
    for (int i = 0; i + 1 < xfa.getArrayNItems(); ++i) {
        QPDFObjectHandle name = xfa.getArrayItem(i), packet = xfa.getArrayItem(i + 1);
        if (!name.isString() || name.getStringValue() != "template" || !packet.isStream()) continue;
        return decoded_stream(packet, qpdf_dl_generalized, kMaxPacketBytes, "template packet");
    }
    return std::nullopt;
}

// ---- the file's revisions ----

int incremental_updates(std::string_view bytes) {
    // Counts every "%%EOF" marker, and each revision ends with one. Example: three markers in a
    // file that is not linearized give 2 updates.
    int ends = 0;
    for (size_t at = bytes.find("%%EOF"); at != std::string_view::npos; at = bytes.find("%%EOF", at + 5)) ++ends;
    // A linearized file ends its first-page section with a marker of its own.
    std::string_view head = bytes.substr(0, 1024);
    // Example: a linearized file with two markers and no updates drops to 1 marker, so 0 updates.
    if (head.find("/Linearized") != std::string_view::npos && ends > 1) --ends;
    return ends > 1 ? ends - 1 : 0;
}

// ---- the certification signature ----

struct CmsDeleter {
    void operator()(CMS_ContentInfo *c) const { CMS_ContentInfo_free(c); }
};

// Value of one hex digit, or -1 for any other character, which the decoder below skips.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct CertsDeleter {
    void operator()(STACK_OF(X509) *certs) const { sk_X509_pop_free(certs, X509_free); }
};

// Only the first common-name entry is used; the result is empty when the subject has none or the
// entry cannot be converted to UTF-8.
std::string common_name(X509 *cert) {
    X509_NAME *subject = X509_get_subject_name(cert);
    int at = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    if (at < 0) return {};
    ASN1_STRING *cn = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, at));
    unsigned char *utf8 = nullptr;
    int len = ASN1_STRING_to_UTF8(&utf8, cn);
    std::string name = len > 0 ? std::string(reinterpret_cast<char *>(utf8), size_t(len)) : std::string();
    OPENSSL_free(utf8);
    return name;
}

// The signer's name, and whether the signature holds: the digest of the signed bytes equals the
// signed message digest attribute, and the signature over the signed attributes verifies with the
// signer's certificate carried in the signature. (Done step by step rather than with CMS_verify,
// which leaks its content buffer on some failures in OpenSSL 3.0.)
void check_signature(CMS_ContentInfo *cms, std::string_view signed_bytes, Certification &c) {
    STACK_OF(CMS_SignerInfo) *infos = CMS_get0_SignerInfos(cms);
    // Only the first signer info is checked.
    if (!infos || sk_CMS_SignerInfo_num(infos) < 1) return;
    CMS_SignerInfo *si = sk_CMS_SignerInfo_value(infos, 0);
    std::unique_ptr<STACK_OF(X509), CertsDeleter> certs(CMS_get1_certs(cms));
    X509 *signer = nullptr;
    // The signer's certificate must be among those carried in the signature itself; when none
    // matches, nothing is filled in.
    for (int i = 0; certs && i < sk_X509_num(certs.get()) && !signer; ++i)
        if (CMS_SignerInfo_cert_cmp(si, sk_X509_value(certs.get(), i)) == 0) signer = sk_X509_value(certs.get(), i);
    if (!signer) return;
    // The name is set before the digest check, so a signature that fails still reports who signed
    // it.
    c.signer = common_name(signer);

    X509_ALGOR *digest_alg = nullptr;
    CMS_SignerInfo_get0_algs(si, nullptr, nullptr, &digest_alg, nullptr);
    // An algorithm OpenSSL does not know leaves intact false.
    const EVP_MD *md = digest_alg ? EVP_get_digestbyobj(digest_alg->algorithm) : nullptr;
    if (!md) return;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_len = 0;
    if (EVP_Digest(signed_bytes.data(), signed_bytes.size(), digest, &digest_len, md, nullptr) != 1) return;
    auto *signed_digest = static_cast<ASN1_OCTET_STRING *>(
        CMS_signed_get0_data_by_OBJ(si, OBJ_nid2obj(NID_pkcs9_messageDigest), -3, V_ASN1_OCTET_STRING));
    const bool digest_ok = signed_digest && ASN1_STRING_length(signed_digest) == int(digest_len) &&
                           std::memcmp(ASN1_STRING_get0_data(signed_digest), digest, digest_len) == 0;
    if (!digest_ok) return;
    // The verify call needs the signer's certificate attached to the signer info, so the one found
    // above is attached first.
    CMS_SignerInfo_set1_signer_cert(si, signer);
    c.intact = CMS_SignerInfo_verify(si) == 1;
}

Certification certification_of(QPDFObjectHandle sig, std::string_view bytes) {
    Certification c;
    // Without a /DocMDP dictionary, present stays false.
    if (!sig.isDictionary()) return c;
    c.present = true;
    QPDFObjectHandle m = sig.getKey("/M");
    // The time is kept even when the signature cannot be checked further on.
    if (m.isString()) c.signedAt = pdf_date_to_iso(m.getUTF8Value());

    // The signed bytes: two ranges around the /Contents hex string, which is read from the file
    // itself (it is never encrypted).
    QPDFObjectHandle range = sig.getKey("/ByteRange");
    if (!range.isArray() || range.getArrayNItems() != 4) return c;
    long long r[4];
    for (int i = 0; i < 4; ++i) {
        QPDFObjectHandle v = range.getArrayItem(i);
        if (!v.isInteger() || v.getIntValue() < 0) return c;
        r[i] = v.getIntValue();
    }
    const auto size = static_cast<long long>(bytes.size());
    // The first range must start at offset 0, both ranges must lie inside the file, and the gap
    // between them must not be negative. Example: with size 1000, [0 100 300 700] signs bytes 0–99
    // and 300–999, and bytes 100–299 hold the hex string.
    if (r[0] != 0 || r[1] > size || r[2] < r[1] || r[3] > size - r[2]) return c;
    std::string signed_bytes;
    signed_bytes.reserve(size_t(r[1] + r[3]));
    signed_bytes.append(bytes.substr(size_t(r[0]), size_t(r[1])));
    signed_bytes.append(bytes.substr(size_t(r[2]), size_t(r[3])));
    std::string der;
    std::string_view hex = bytes.substr(size_t(r[1]), size_t(r[2] - r[1]));
    // The gap must be exactly the hex string, angle brackets included.
    if (hex.size() < 2 || hex.front() != '<' || hex.back() != '>') return c;
    hex = hex.substr(1, hex.size() - 2);
    der.reserve(hex.size() / 2);
    int high = -1;
    // Pairs hex digits into bytes and ignores anything else, and a trailing unpaired digit is
    // dropped. Example: "<30 82>" gives the bytes 0x30 and 0x82.
    for (char ch : hex) {
        int v = hex_value(ch);
        if (v < 0) continue;  // white space
        if (high < 0) {
            high = v;
        } else {
            der.push_back(char(high * 16 + v));
            high = -1;
        }
    }

    // OpenSSL's error queue is cleared before and after each step, so failures here leave no stale
    // errors for later OpenSSL calls on this thread.
    ERR_clear_error();
    const unsigned char *p = reinterpret_cast<const unsigned char *>(der.data());
    std::unique_ptr<CMS_ContentInfo, CmsDeleter> cms(d2i_CMS_ContentInfo(nullptr, &p, long(der.size())));
    if (!cms) {
        ERR_clear_error();
        return c;
    }
    check_signature(cms.get(), signed_bytes, c);
    ERR_clear_error();
    return c;
}

}  // namespace

// Takes the first match anywhere in the text; \b needs IMM and the trailing E to stand as whole
// words. Example: "IMM 5257 (02-2018) E" gives ("IMM5257", "02-2018"), with the space dropped.
std::optional<std::pair<std::string, std::string>> form_number_and_edition(const std::string &text) {
    static const std::regex footer(R"(\bIMM\s*(\d{4})\s*\((\d{2}-\d{4})\)\s*E\b)");
    std::smatch m;
    if (!std::regex_search(text, m, footer)) return std::nullopt;
    return std::make_pair("IMM" + m[1].str(), m[2].str());
}

std::string pdf_date_to_iso(const std::string &pdf_date) {
    // All six date and time fields are required and the zone is optional. Example:
    // "D:20180108163502Z" gives "2018-01-08T16:35:02Z"; with no zone, nothing is appended.
    static const std::regex date(R"(^D:(\d{4})(\d{2})(\d{2})(\d{2})(\d{2})(\d{2})(Z|([+-])(\d{2})'?(\d{2})'?)?)");
    std::smatch m;
    if (!std::regex_search(pdf_date, m, date)) return pdf_date;
    std::string out = m[1].str() + "-" + m[2].str() + "-" + m[3].str() + "T" + m[4].str() + ":" + m[5].str() + ":" +
                      m[6].str();
    if (m[7].matched) out += m[7].str() == "Z" ? std::string("Z") : m[8].str() + m[9].str() + ":" + m[10].str();
    return out;
}

FormInfo form_info(const std::string &pdf_path) {
    const std::string bytes = atomic_file::read(pdf_path);
    // Accepts the header at offset 0 or anywhere up to offset 1024. When the header is absent,
    // find returns npos, which is above 1024 and so is rejected.
    if (bytes.compare(0, 5, "%PDF-") != 0 && bytes.find("%PDF-") > 1024) throw Error("不是 PDF 文件: " + pdf_path);
    FormInfo info;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        // With an empty password, only files that open without a user password can be read.
        pdf.processMemoryFile(pdf_path.c_str(), bytes.data(), bytes.size(), "");
        QPDFObjectHandle root = pdf.getRoot();
        if (!root.isDictionary()) throw Error("Root is not a dictionary");
        // A file without an XFA template leaves form, edition and title empty.
        if (auto templ = template_packet(root.getKey("/AcroForm"))) {
            TemplateFacts facts = template_facts(*templ);
            info.form = facts.form;
            info.edition = facts.edition;
            info.title = facts.title;
        }
        QPDFObjectHandle perms = root.getKey("/Perms");
        if (perms.isDictionary()) {
            // Either usage-rights key counts.
            info.usageRights = perms.getKey("/UR3").isDictionary() || perms.getKey("/UR").isDictionary();
            info.certification = certification_of(perms.getKey("/DocMDP"), bytes);
        }
    } catch (const Error &) {
        throw;
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const std::exception &e) {
        throw Error(e.what());
    }
    // Counted from the raw bytes, after the parse has shown that the file is readable.
    info.updates = incremental_updates(bytes);
    return info;
}

}  // namespace bw
