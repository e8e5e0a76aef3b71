// GroupCircles on arbitrary measurement lists, with failures injected at
// arbitrary operations, then WriteReport on the result. Aborts when an
// invariant of the grouping or of the report does not hold.
//
// Input layout:
//   [0]  report settings: bits 0-3 pick i_val_digits (-1 .. 14),
//        bits 4-5 pick i_use_z (-1, 0, 1, 2)
//   then one record per selected entry, until the input runs out:
//     flags: bit 0 null entry; bits 1-3 inject a failure into this entry's
//            first Unhighlight (1), MeasureFounder (2) or MeasureCandidate (3)
//     four value selectors, for diameter, x, y, z: a selector below 0xF0
//            picks one of sixteen values (equal values have to be common for
//            clusters and shapes to form); from 0xF0 on, the next 8 bytes are
//            the raw bits of the value
//
// Checked after GroupCircles:
//   - no operation on a null entry, no operation after a failed one, false
//     returned exactly when an operation failed, every non-null entry
//     unhighlighted once and in order;
//   - after ok: every non-null entry grouped (index of an existing row), null
//     entries at -1; row lengths even and >= 4; the pattern pairs of a row
//     pairwise distinct; no two rows with equal pattern sets; the sum over the
//     rows of duplicate count + same-shape count x concentric count equal to
//     the number of non-null entries; each entry's (diameter, z) one of its
//     group's pairs; entries with equal centres in one group;
//   - WriteReport: the chunk sequence, every number in it as the exact
//     reference conversion writes it.
#include "grouping.h"
#include "report.h"
#include "round_digits_reference.h"
#include "settings.h"
#include "texts.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

const size_t kMaxEntries = 256;

const double kPalette[16] = {0.0,  -0.0, 1.0,    2.0,   3.3,    6.6,
                             10.0, -1.0, 1e300,  -1e-300, 0.5, 100.0,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::denorm_min()};

enum Op { kNone = 0, kUnhighlight = 1, kFounder = 2, kCandidate = 3 };

struct Entry {
    bool null;
    int fail_op;  // Op whose first call on this entry fails
    CircleMeasure m;
};

[[noreturn]] void Fail(const char* what, long long a = -1, long long b = -1) {
    std::fprintf(stderr, "grouping invariant broken: %s (%lld, %lld)\n", what, a, b);
    std::abort();
}

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return pos_ >= size_; }
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    double Value() {
        uint8_t s = Byte();
        if (s < 0xF0) return kPalette[s % 16];
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(Byte()) << (8 * i);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

class FuzzSource : public CircleSource {
public:
    explicit FuzzSource(const std::vector<Entry>& entries)
        : unhighlighted(entries.size(), 0), entries_(entries), calls_(entries.size(), 0) {}
    virtual ~FuzzSource() {}

    bool IsNull(int i) override { return At(i).null; }
    bool Unhighlight(int i) override {
        Operate(i);
        if (i <= last_unhighlight_) Fail("unhighlight out of order", i, last_unhighlight_);
        last_unhighlight_ = i;
        ++unhighlighted[i];
        return Outcome(i, kUnhighlight);
    }
    bool MeasureFounder(int i, CircleMeasure* out) override { return Measure(i, kFounder, out); }
    bool MeasureCandidate(int i, CircleMeasure* out) override { return Measure(i, kCandidate, out); }

    bool failed = false;
    std::vector<int> unhighlighted;

private:
    const Entry& At(int i) {
        if (i < 0 || static_cast<size_t>(i) >= entries_.size()) Fail("entry out of range", i);
        return entries_[i];
    }
    void Operate(int i) {
        if (failed) Fail("operation after a failed one", i);
        if (At(i).null) Fail("operation on a null entry", i);
    }
    bool Outcome(int i, int op) {
        if (entries_[i].fail_op == op && !(calls_[i] & (1 << op))) {
            calls_[i] |= 1 << op;
            failed = true;
            return false;
        }
        calls_[i] |= 1 << op;
        return true;
    }
    bool Measure(int i, int op, CircleMeasure* out) {
        Operate(i);
        if (!Outcome(i, op)) return false;
        *out = entries_[i].m;
        return true;
    }

    const std::vector<Entry>& entries_;
    std::vector<int> calls_;
    int last_unhighlight_ = -1;
};

bool SamePair(const GroupRow& a, size_t i, const GroupRow& b, size_t j) {
    return a[i] == b[j] && a[i + 1] == b[j + 1];
}

bool HasPair(const GroupRow& row, double d, double z) {
    for (size_t k = 2; k + 1 < row.size(); k += 2)
        if (row[k] == d && row[k + 1] == z) return true;
    return false;
}

// Equal pattern sets, with equality as the grouping uses it (==).
bool SameSet(const GroupRow& a, const GroupRow& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 2; k + 1 < a.size(); k += 2)
        if (!HasPair(b, a[k], a[k + 1])) return false;
    for (size_t k = 2; k + 1 < b.size(); k += 2)
        if (!HasPair(a, b[k], b[k + 1])) return false;
    return true;
}

void CheckTable(const std::vector<Entry>& entries, const GroupTable& d_grp, const std::vector<int>& i_grp) {
    size_t n = entries.size();
    if (i_grp.size() != n) Fail("i_grp size", static_cast<long long>(i_grp.size()), static_cast<long long>(n));
    double non_null = 0.0;
    for (size_t i = 0; i < n; ++i) {
        if (entries[i].null) {
            if (i_grp[i] != -1) Fail("null entry grouped", static_cast<long long>(i), i_grp[i]);
            continue;
        }
        non_null += 1.0;
        if (i_grp[i] < 0 || static_cast<size_t>(i_grp[i]) >= d_grp.size())
            Fail("entry without a valid group", static_cast<long long>(i), i_grp[i]);
        const CircleMeasure& m = entries[i].m;
        if (!std::isnan(m.diameter) && !std::isnan(m.z) && !HasPair(d_grp[i_grp[i]], m.diameter, m.z))
            Fail("entry's pair missing from its group", static_cast<long long>(i), i_grp[i]);
        for (size_t j = 0; j < i; ++j) {
            if (entries[j].null) continue;
            const CircleMeasure& o = entries[j].m;
            if (m.x == o.x && m.y == o.y && i_grp[i] != i_grp[j])
                Fail("equal centres in different groups", static_cast<long long>(j), static_cast<long long>(i));
        }
    }
    double total = 0.0;
    for (size_t g = 0; g < d_grp.size(); ++g) {
        const GroupRow& row = d_grp[g];
        if (row.size() < 4 || row.size() % 2 != 0) Fail("row length", static_cast<long long>(g), static_cast<long long>(row.size()));
        if (!(row[0] >= 1.0) || row[0] != std::floor(row[0])) Fail("same-shape count", static_cast<long long>(g));
        if (!(row[1] >= 0.0) || row[1] != std::floor(row[1])) Fail("duplicate count", static_cast<long long>(g));
        for (size_t k = 2; k + 1 < row.size(); k += 2)
            for (size_t j = k + 2; j + 1 < row.size(); j += 2)
                if (SamePair(row, k, row, j)) Fail("repeated pair in a row", static_cast<long long>(g), static_cast<long long>(k));
        for (size_t h = 0; h < g; ++h)
            if (SameSet(d_grp[h], row)) Fail("two rows with equal pattern sets", static_cast<long long>(h), static_cast<long long>(g));
        total += row[1] + row[0] * static_cast<double>(row.size() / 2 - 1);
    }
    if (total != non_null) Fail("counts do not add up to the entries", static_cast<long long>(total), static_cast<long long>(non_null));
}

void CollectChunk(const char* chunk, void* context) {
    static_cast<std::vector<std::string>*>(context)->push_back(chunk);
}

void CheckReport(const GroupTable& d_grp, int n, int i_unproc) {
    std::vector<std::string> chunks;
    WriteReport(d_grp, n, i_unproc, CollectChunk, &chunks);

    std::vector<std::string> want;
    want.push_back("\nOrvelt ==========================================\n\n");
    for (size_t g = 0; g < d_grp.size(); ++g) {
        const GroupRow& row = d_grp[g];
        want.push_back(std::to_string(g + 1) + " " TXT_SAME_SHAPE " " + FixedTextReference(row[0], 0) +
                       " " TXT_DUPLICATE " " + FixedTextReference(row[1], 0) + " " TXT_CONCENTRIC " " +
                       std::to_string(row.size() / 2 - 1) + " ");
        for (size_t k = 2; k + 1 < row.size(); k += 2) {
            want.push_back(TXT_DIAMETER " " + FixedTextReference(row[k], i_val_digits) + " ");
            if (i_use_z > 0) want.push_back("Z " + FixedTextReference(row[k + 1], i_val_digits) + " ");
        }
        want.push_back("\n");
    }
    want.push_back(TXT_SELECTED " " + std::to_string(n) + " " TXT_UNPROCESSED " " + std::to_string(i_unproc) + "\n");
    want.push_back("\n========================================\n");

    if (chunks.size() != want.size())
        Fail("report chunk count", static_cast<long long>(chunks.size()), static_cast<long long>(want.size()));
    for (size_t c = 0; c < want.size(); ++c) {
        if (chunks[c] != want[c]) {
            std::fprintf(stderr, "report chunk %zu:\n  got  [%s]\n  want [%s]\n", c, chunks[c].c_str(), want[c].c_str());
            Fail("report chunk differs", static_cast<long long>(c));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Reader in(data, size);
    uint8_t settings = in.Byte();
    std::vector<Entry> entries;
    while (!in.Empty() && entries.size() < kMaxEntries) {
        uint8_t flags = in.Byte();
        Entry e;
        e.null = (flags & 1) != 0;
        e.fail_op = (flags >> 1) & 7;
        e.m.diameter = in.Value();
        e.m.x = in.Value();
        e.m.y = in.Value();
        e.m.z = in.Value();
        entries.push_back(e);
    }

    FuzzSource source(entries);
    GroupTable d_grp;
    std::vector<int> i_grp;
    int n = static_cast<int>(entries.size());
    bool ok = GroupCircles(n, source, d_grp, i_grp);
    if (ok == source.failed) Fail("result does not match the failures", ok, source.failed);
    if (!ok) return 0;
    for (size_t i = 0; i < entries.size(); ++i)
        if (source.unhighlighted[i] != (entries[i].null ? 0 : 1))
            Fail("entry not unhighlighted exactly once", static_cast<long long>(i), source.unhighlighted[i]);
    CheckTable(entries, d_grp, i_grp);

    i_val_digits = static_cast<int>(settings & 0x0F) - 1;
    i_use_z = static_cast<int>((settings >> 4) & 3) - 1;
    CheckReport(d_grp, n, static_cast<int>(settings >> 6));
    ResetSettings();
    return 0;
}
