/* The Bramwick form engine: a plain C interface.
 *
 * Every function takes NUL-terminated UTF-8 texts (file paths, JSON) and answers one newly
 * allocated NUL-terminated UTF-8 JSON text: compact, keys in byte order, non-ASCII unescaped.
 * A failure is answered as {"error": message}. The caller owns the answer and releases it
 * exactly once with bw_free. The engine keeps no state between calls; calls may run on any
 * thread at the same time. */
#ifndef BRAMWICK_ENGINE_H
#define BRAMWICK_ENGINE_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define BW_API __declspec(dllexport)
#else
#define BW_API __attribute__((visibility("default")))
#endif

/* {"fields":[{"path":P,"value":V},...]} */
BW_API char *bw_dump(const char *pdf_path);
/* {"fields":[{"group":G,"label":L,"options":[...],"path":P,"required":R,"som":S,"type":T},...]}
 * P names the data element the question fills, as bw_dump names it, and is what bw_fill takes;
 * S names the form object as the form's scripts do. */
BW_API char *bw_schema(const char *pdf_path);
/* {"count":N,"ok":true}; data_json is {"fields":{path:value,...}} */
BW_API char *bw_fill(const char *input_pdf, const char *output_pdf, const char *data_json);
/* {"format_err":[{"label":L,"path":P},...],"full":F,"missing":[...],"report":TEXT} */
BW_API char *bw_validate(const char *pdf_path);
/* {"certification":{"intact":B,"present":true,"signedAt":ISO,"signer":CN,"trust":T} or {"present":false},
 *  "edition":"02-2018"|null,"form":"IMM5257"|null,"title":S (when the form states one),
 *  "updates":N,"usageRights":B}
 * intact: the signed byte ranges digest to the signature's message digest and the signature
 * verifies with the certificate it carries; the certificate is not checked against a trust store. */
BW_API char *bw_form_info(const char *pdf_path);
/* {"lines":[S,...]} */
BW_API char *bw_pdf_lines(const char *pdf_path);
/* {"lines":[{"bold":B,"label":L,"lightness":N,"mark":M,"size":N,"text":S},...]}
 * The text lines with the option marks printed beside them. M is "none", "open", "filled" or
 * "unclear" (a mark whose middle is partly inked); L is the option's text, S without a mark glyph
 * at its start (present when M is not "none"). size: the type's size in points; bold: a piece of
 * the line is set bold; lightness: of the line's colour, 0 black to 1 white. */
BW_API char *bw_pdf_marked_lines(const char *pdf_path);
/* {"cities":{PROVINCE:[{"code":C,"label":L},...]},"provinces":[{"code":C,"label":L},...]} */
BW_API char *bw_work_location_lov(const char *pdf_path);
/* Releases an answer of the functions above; null is ignored. */
BW_API void bw_free(char *answer);

#ifdef __cplusplus
}
#endif

#endif
