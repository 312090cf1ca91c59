#!/usr/bin/env python3
"""Rebuilds the hand-made inputs under engine/tests/fixtures/fuzz/ (replayed by
engine-fuzz_regression_test): small encrypted XFA forms whose packets nest deeply, the fuzzers'
small seed form whole and with single parts damaged, and text pages for the line reader. The
data JSON files of fill_json_fuzz and the corpus_* files are kept as they are.

    engine/fuzz/make_fixtures.py [FIXTURES_DIR]

Needs qpdf on the PATH. The packets are Flate-compressed, so each file stays a few kilobytes
however deep it nests; the AES vectors are random, so every run writes different bytes with the
same content.
"""
import os
import subprocess
import sys
import tempfile
import zlib

TEMPLATE_NS = "http://www.xfa.org/schema/xfa-template/2.8/"
DATA_NS = "http://www.xfa.org/schema/xfa-data/1.0/"


def xfa_pdf(template: str, datasets: str, out: str, names: bytes = b"(template) 5 0 R (datasets) 6 0 R",
            filters: dict = None) -> None:
    """An AES-128 encrypted one-page PDF whose XFA array holds template, datasets and form.
    filters: the /Filter of object 5 (template) or 6 (datasets) instead of /FlateDecode; the data
    stays Flate-compressed XML."""
    def stream(num: int, text: str) -> bytes:
        data = zlib.compress(text.encode("utf-8"), 9)
        f = (filters or {}).get(num, b"/FlateDecode")
        return (b"%d 0 obj\n<< /Length %d /Filter %s >>\nstream\n" % (num, len(data), f) + data +
                b"\nendstream\nendobj\n")

    objects = [
        b"1 0 obj\n<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>\nendobj\n",
        b"2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n",
        b"3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>\nendobj\n",
        b"4 0 obj\n<< /Fields [] /XFA [" + names + b" (form) 7 0 R] >>\nendobj\n",
        stream(5, template),
        stream(6, datasets),
        stream(7, '<form xmlns="http://www.xfa.org/schema/xfa-form/2.8/"/>'),
    ]
    body, offsets = b"%PDF-1.7\n", []
    for o in objects:
        offsets.append(len(body))
        body += o
    xref = len(body)
    body += b"xref\n0 8\n0000000000 65535 f \n" + b"".join(b"%010d 00000 n \n" % o for o in offsets)
    body += b"trailer\n<< /Root 1 0 R /Size 8 >>\nstartxref\n%d\n%%%%EOF\n" % xref
    with tempfile.NamedTemporaryFile(suffix=".pdf", delete=False) as f:
        f.write(body)
        raw = f.name
    try:
        r = subprocess.run(["qpdf", "--object-streams=disable", "--encrypt", "", "owner", "128",
                            "--use-aes=y", "--", raw, out])
        if r.returncode not in (0, 3):  # 3: written with warnings
            sys.exit(f"qpdf failed on {out}")
    finally:
        os.unlink(raw)


def template(body: str) -> str:
    return f'<template xmlns="{TEMPLATE_NS}"><subform name="form1">{body}</subform></template>'


def datasets(data: str) -> str:
    return f'<xfa:datasets xmlns:xfa="{DATA_NS}"><xfa:data><form1>{data}</form1></xfa:data></xfa:datasets>'


PLAIN_TEMPLATE = template('<field name="Name"><ui><textEdit/></ui></field>')
PLAIN_DATA = datasets("<Name>Li</Name>")

# 20 000 named levels: every node's path repeats all the names above it (gigabytes of paths).
DEEP_NAMED = template('<subform name="a">' * 20000 + "</subform>" * 20000)
# A 64 KB group caption handed down through 2 000 unnamed levels, and repeated in the label of
# 1 000 fields with weak captions.
CAPTION = "<caption><value><text>" + "Section " * 8192 + "</text></value></caption>"
LONG_CAPTION_DEEP = template('<subform name="S">' + CAPTION + "<draw>" * 2000 + "</draw>" * 2000 +
                             "</subform>")
LONG_CAPTION_WIDE = template('<subform name="S">' + CAPTION + '<field name="F"/>' * 1000 + "</subform>")
# Data with a value at each of 20 000 levels: every value's path repeats the levels above it.
DEEP_VALUES = datasets("<a><x>1</x>" * 20000 + "</a>" * 20000)
# A value after a deep sibling at each level: the walk must not hold every pending path at once.
DEEP_VALUES_AFTER = datasets("<a>" * 20000 + "".join("</a><x>1</x>" for _ in range(20000)))
# One value 20 000 levels down: deep, but only one long path; read like any other.
DEEP_ONE_VALUE = datasets("<a>" * 20000 + "v" + "</a>" * 20000)

FIXTURES = {
    "dump_fuzz/deep_data_value_every_level.pdf": (PLAIN_TEMPLATE, DEEP_VALUES),
    "dump_fuzz/deep_data_value_after_sibling.pdf": (PLAIN_TEMPLATE, DEEP_VALUES_AFTER),
    "dump_fuzz/deep_data_one_value.pdf": (PLAIN_TEMPLATE, DEEP_ONE_VALUE),
    "schema_fuzz/deep_named_template.pdf": (DEEP_NAMED, PLAIN_DATA),
    "schema_fuzz/long_caption_deep_template.pdf": (LONG_CAPTION_DEEP, PLAIN_DATA),
    "schema_fuzz/long_caption_wide_template.pdf": (LONG_CAPTION_WIDE, PLAIN_DATA),
    "validate_fuzz/deep_named_template.pdf": (DEEP_NAMED, PLAIN_DATA),
    "validate_fuzz/deep_data_value_every_level.pdf": (PLAIN_TEMPLATE, DEEP_VALUES),
    "validate_fuzz/deep_data_value_after_sibling.pdf": (PLAIN_TEMPLATE, DEEP_VALUES_AFTER),
    "validate_fuzz/deep_data_one_value.pdf": (PLAIN_TEMPLATE, DEEP_ONE_VALUE),
}


def small_form(names: bytes = b"(template) 5 0 R (datasets) 6 0 R", filters: dict = None) -> bytes:
    """The small form built from the packets in engine/fuzz/seeds (as scripts/fuzz.sh seeds)."""
    here = os.path.dirname(os.path.abspath(__file__))
    read = lambda name: open(os.path.join(here, "seeds", name), encoding="utf-8").read()
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "small.pdf")
        xfa_pdf(read("template.xml"), read("datasets.xml"), out, names, filters)
        return open(out, "rb").read()


def same_length(data: bytes, old: bytes, new: bytes) -> bytes:
    """Replaces old by new padded with spaces to the same length, so the offsets stay right."""
    at = data.index(old)
    assert len(new) <= len(old)
    return data[:at] + new + b" " * (len(old) - len(new)) + data[at + len(old):]


def damaged_forms() -> dict:
    """The small form whole, cut short and with single parts of it damaged."""
    f = small_form()
    owner = f[f.index(b"/O <"):f.index(b">", f.index(b"/O <")) + 1]
    return {
        "small_form.pdf": f,
        "small_form_cut_short.pdf": f[:len(f) * 2 // 3],
        "small_form_owner_key_short.pdf": same_length(f, owner, b"/O <0011>"),
        "small_form_no_permissions.pdf": same_length(f, b"/P -4", b"/X -4"),
        "small_form_key_length_odd.pdf": same_length(f, b"/Length 128", b"/Length 129"),
        # The template under another name, and a packet name left without its packet.
        "small_form_no_template.pdf": small_form(b"(templatX) 5 0 R (datasets) 6 0 R (template)"),
        # The datasets as a string, not a stream.
        "small_form_datasets_string.pdf": small_form(b"(template) 5 0 R (datasets) (<xfa:datasets/>)"),
        "small_form_startxref_huge.pdf": f[:f.rindex(b"startxref")] + b"startxref\n99999999999999999999999\n%%EOF\n",
        # A packet behind the JPEG filter (its data is not an image): qpdf 11.3 crashed decoding
        # the datasets; the packets are now read through the lossless filters only.
        "small_form_datasets_dct.pdf": small_form(filters={6: b"[/DCTDecode /FlateDecode]"}),
        "small_form_template_dct.pdf": small_form(filters={5: b"[/DCTDecode /FlateDecode]"}),
    }


def text_pdf(content: bytes, font: bytes = b"") -> bytes:
    """An unencrypted one-page PDF showing `content` with font /F1 (ToUnicode CMap `font`)."""
    data = zlib.compress(content, 9)
    cmap = zlib.compress(font, 9)
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        b"/Resources << /Font << /F1 5 0 R >> >> >>",
        b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(data) + data + b"\nendstream",
        b"<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-H /ToUnicode 6 0 R >>",
        b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(cmap) + cmap + b"\nendstream",
    ]
    body, offsets = b"%PDF-1.7\n", []
    for i, o in enumerate(objects, 1):
        offsets.append(len(body))
        body += b"%d 0 obj\n" % i + o + b"\nendobj\n"
    xref = len(body)
    body += b"xref\n0 7\n0000000000 65535 f \n" + b"".join(b"%010d 00000 n \n" % o for o in offsets)
    return body + b"trailer\n<< /Root 1 0 R /Size 7 >>\nstartxref\n%d\n%%%%EOF\n" % xref


CMAP_HEAD = b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
CMAP_TAIL = b"endcmap CMapName currentdict /CMap defineresource pop end end\n"

TEXT_PDFS = {
    # Matrices that overflow to infinity and then to not-a-number positions.
    "huge_matrices.pdf": text_pdf(b"1e38 0 0 1e38 0 0 cm 1e38 0 0 1e38 0 0 cm BT /F1 12 Tf 0 0 Td <0041> Tj ET\n"
                                  b"0 0 0 0 0 0 cm BT /F1 12 Tf 10 10 Td <0042> Tj ET\nBT 3 0 Td (plain) Tj ET",
                                  CMAP_HEAD + b"1 beginbfrange <0000> <FFFF> <0000> endbfrange\n" + CMAP_TAIL),
    # Ranges over the whole code space, a destination carried past FFFF, and an array shorter
    # than its range.
    "cmap_wide_ranges.pdf": text_pdf(b"BT /F1 12 Tf 72 700 Td <0001FFFF00410042> Tj [<0003> -200 <0004>] TJ ET",
                                     CMAP_HEAD + b"3 beginbfrange <0000> <FFFF> <FFFE>\n<0000> <0002> [<0058> <0059>]\n"
                                     b"<FFFFFFFF> <0000> <0041> endbfrange\n2 beginbfchar <0003> <D83D> <0004> <DE00DC00> endbfchar\n"
                                     + CMAP_TAIL),
    # 100 000 saves and more restores than saves, with text between.
    "unbalanced_saves.pdf": text_pdf(b"q " * 100000 + b"BT /F1 12 Tf 1 0 Td <0041> Tj ET " + b"Q " * 100005 +
                                     b"BT /F1 12 Tf 2 0 Td <0042> Tj ET",
                                     CMAP_HEAD + b"1 beginbfchar <0041> <0041> <0042> <0042> endbfchar\n" + CMAP_TAIL),
}

CORRUPT_FOR = ["dump_fuzz", "schema_fuzz", "validate_fuzz", "fill_pdf_fuzz", "work_location_lov_fuzz"]


def main() -> None:
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "tests", "fixtures", "fuzz")
    for name, (t, d) in FIXTURES.items():
        out = os.path.join(root, name)
        os.makedirs(os.path.dirname(out), exist_ok=True)
        xfa_pdf(t, d, out)
        print(out, os.path.getsize(out))
    for name, data in damaged_forms().items():
        for harness in CORRUPT_FOR:
            os.makedirs(os.path.join(root, harness), exist_ok=True)
            with open(os.path.join(root, harness, name), "wb") as f:
                f.write(data)
    os.makedirs(os.path.join(root, "pdf_lines_fuzz"), exist_ok=True)
    for name, data in TEXT_PDFS.items():
        with open(os.path.join(root, "pdf_lines_fuzz", name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
