/*
 * Decodes a qpdf stream into a string through a pipeline that stops once a byte limit is passed,
 * and turns qpdf's outcomes into Error or LimitError.
 */
#include "lib/stream_data.h"

#include <new>

#include <qpdf/Pipeline.hh>

#include "lib/error.h"

namespace bw {

namespace {

struct TooLarge {};

// Collects what the decoder writes, up to the limit.
class Bounded : public Pipeline {
public:
    // out_ never grows past limit_, so limit_ - out_.size() cannot underflow; a write that would
    // pass the limit throws TooLarge to stop the decoder.
    Bounded(std::string &out, size_t limit) : Pipeline("bounded", nullptr), out_(out), limit_(limit) {}
    void write(unsigned char const *data, size_t len) override {
        if (len > limit_ - out_.size()) {
            exceeded = true;
            throw TooLarge{};
        }
        out_.append(reinterpret_cast<const char *>(data), len);
    }
    void finish() override {}
    bool exceeded = false;

private:
    std::string &out_;
    size_t limit_;
};

// Whole mebibytes, rounded down: 64 << 20 gives "64 MB".
std::string megabytes(size_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

}  // namespace

std::string decoded_stream(QPDFObjectHandle stream, qpdf_stream_decode_level_e level, size_t limit,
                           const std::string &what) {
    std::string out;
    Bounded sink(out, limit);
    bool attempted = false, ok = false;
    try {
        // Warnings are suppressed, and no re-encoding is asked for.
        ok = stream.pipeStreamData(&sink, &attempted, 0, level, true, false);
    } catch (const TooLarge &) {
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const std::exception &e) {
        // An exception raised after the limit was hit is reported as the limit.
        if (!sink.exceeded) throw Error(what + " cannot be decoded: " + e.what());
    }
    if (sink.exceeded) throw LimitError(what + " decodes to more than " + megabytes(limit));
    // attempted stays false when qpdf does not undo the stream's filter at this level.
    if (level != qpdf_dl_none && !attempted) throw Error(what + " cannot be decoded: its filter is not undone here");
    if (!ok) throw Error(what + " cannot be decoded: the data is damaged");
    return out;
}

}  // namespace bw
