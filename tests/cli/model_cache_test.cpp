// The model cache in process: what a part is kept as (its bytes, their
// digest), entries found, damaged ones dropped, and the folder kept to its
// size, least used out first.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#if !defined(_WIN32)
#  include <sys/stat.h>
#endif

#include "../support/command_run.h"
#include "../support/part_objects.h"
#include "cli/model_cache.h"
#include "cli/part_bytes.h"
#include "cli/sha256.h"

namespace {

namespace fs = std::filesystem;

// Checks SHA-256 against known digests, the byte form of an imported part, and a folder of cached
// parts found by 64-digit keys. SomePart and SomeStats build the sample that goes through
// EncodeImportedPart and back, and ExpectSameParts compares a choice of its members. The cache
// tests mostly store an entry, tamper with it or its folder on disk, and look at what Load returns
// and whether the file is still there. They work below a temporary folder removed before and
// after. The last test changes environment variables of the process and has to put them back.
TEST(Sha256, KnownDigests) {
    EXPECT_EQ(orvelt::Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(orvelt::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: the length no longer fits the first block's padding.
    EXPECT_EQ(orvelt::Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million bytes, added in pieces that straddle the blocks.
    orvelt::Sha256 sha;
    // Both lengths fit in the 1001-byte string, and 500 pairs of 1001 + 999 make the million. The
    // first piece leaves 1001 - 15 * 64 = 41 bytes waiting in a block; the next 999 fill it and
    // leave 16 over, so the carry between calls is tested at changing offsets.
    std::string piece(1001, 'a');
    for (int i = 0; i < 1000; ++i) sha.Add(piece.data(), i % 2 ? 999 : 1001);
    EXPECT_EQ(sha.HexDigest(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Just the number of objects follows circles, which is how tests set the encoded size; the other
// lists are the same each time. ExpectSameParts indexes the second rimless hole and the first
// entry of the lists after it, so those must stay filled.
orvelt::part::Part SomePart(int circles) {
    orvelt::part::Part part;
    part.name = "plate";
    part.unit = "mm";
    part.wcs.origin[0] = 1.5;
    for (int i = 0; i < circles; ++i) part.objects.push_back(hostsim_test::Circle(11 + i, i, -i, 0.25, 2 + i));
    part.rimless_holes.resize(2);
    part.rimless_holes[1].diameter = 6.5;
    part.unmeasured.push_back({orvelt::part::UnmeasuredItem::Kind::Face, 7, "no surface"});
    orvelt::part::Hole hole;
    hole.id = 1;
    hole.body = 3;
    hole.faces = {4, 5};
    part.holes.push_back(hole);
    part.open_walls.resize(1);
    part.open_walls[0].cone = true;
    part.open_walls[0].turn = 184.5;
    part.open_walls[0].at[2] = -3;
    part.open_walls[0].faces = {4, 9};
    return part;
}

orvelt::model::ImportStats SomeStats() {
    orvelt::model::ImportStats stats;
    stats.unit = "mm";
    stats.edges = 12;
    stats.hole_rims = 4;
    stats.ellipses_as_circles = 1;
    // The empty second warning has to come back as an element: a list that dropped it would have
    // one entry and fail the comparison.
    stats.warnings = {"read with 2 damaged entities", ""};
    return stats;
}

// Compares a sample of the members, doubles by exact equality. An ASSERT on a size stops this
// function before the indexing under it, but the calling test goes on. Sizes are compared with
// each other, not with zero, so both parts need two rimless holes and one unmeasured item, hole
// and open wall, as SomePart gives.
void ExpectSameParts(const orvelt::part::Part& a, const orvelt::part::Part& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.unit, b.unit);
    EXPECT_EQ(a.wcs.origin[0], b.wcs.origin[0]);
    ASSERT_EQ(a.objects.size(), b.objects.size());
    for (std::size_t i = 0; i < a.objects.size(); ++i) {
        EXPECT_EQ(a.objects[i].tag, b.objects[i].tag);
        EXPECT_EQ(a.objects[i].radius, b.objects[i].radius);
        EXPECT_EQ(a.objects[i].arc_center[1], b.objects[i].arc_center[1]);
    }
    ASSERT_EQ(a.rimless_holes.size(), b.rimless_holes.size());
    EXPECT_EQ(a.rimless_holes[1].diameter, b.rimless_holes[1].diameter);
    ASSERT_EQ(a.unmeasured.size(), b.unmeasured.size());
    EXPECT_EQ(a.unmeasured[0].kind, b.unmeasured[0].kind);
    EXPECT_EQ(a.unmeasured[0].number, b.unmeasured[0].number);
    EXPECT_EQ(a.unmeasured[0].message, b.unmeasured[0].message);
    ASSERT_EQ(a.holes.size(), b.holes.size());
    EXPECT_EQ(a.holes[0].body, b.holes[0].body);
    EXPECT_EQ(a.holes[0].faces, b.holes[0].faces);
    ASSERT_EQ(a.open_walls.size(), b.open_walls.size());
    EXPECT_EQ(a.open_walls[0].cone, b.open_walls[0].cone);
    EXPECT_EQ(a.open_walls[0].turn, b.open_walls[0].turn);
    EXPECT_EQ(a.open_walls[0].at[2], b.open_walls[0].at[2]);
    EXPECT_EQ(a.open_walls[0].faces, b.open_walls[0].faces);
}

// Every member of a hole, a dimension, an unmeasured item and the box,
// each set to something other than its default, arrives as it was sent.
TEST(PartBytes, EveryMemberOfTheRecordsArrives) {
    orvelt::part::Part part = SomePart(1);
    orvelt::part::Hole& h = part.holes[0];
    h.axis[1] = -1;
    h.entry[2] = 7.5;
    h.segments.resize(2);
    h.segments[1].end_diameter = 11;
    h.end = orvelt::part::Hole::End::DrillPoint;
    h.point_angle = 118;
    h.rims = {11};
    h.thread_diameter = 6;
    h.thread_depth = 9.5;
    orvelt::part::SizeDimension d;
    d.kind = orvelt::part::SizeDimension::Kind::Radius;
    d.tolerance = orvelt::part::SizeDimension::Tolerance::FitClass;
    d.id = 12424;
    d.nominal = 3.3;
    d.unit = "inch";
    d.upper = 0.005;
    d.lower = -0.001;
    d.fit = "H7";
    d.has_value = false;
    d.count = 4;
    d.faces.resize(1);
    d.faces[0].index = 4;
    d.faces[0].cone = true;
    d.faces[0].diameter = 6.6;
    d.faces[0].side = 1;
    d.faces[0].placed = true;
    d.faces[0].point[1] = 2.5;
    // The default record after the full one shows that nothing is carried over: its fit must come
    // back empty, not as the H7 before it.
    part.dimensions = {d, orvelt::part::SizeDimension()};
    orvelt::part::HoleFeature f;
    f.kind = orvelt::part::HoleFeature::Kind::Spotface;
    f.bottom = orvelt::part::HoleFeature::Bottom::DrillPoint;
    f.id = 91000;
    f.unit = "inch";
    f.through = true;
    // The order is given, nominal, tolerance, upper, lower, as the checks on k.diameter show. The
    // five values after it each have a different member set, so two of them swapped on the way
    // would fail a check.
    f.diameter = {true, 0.25, orvelt::part::HoleFeature::Value::Tolerance::Deviations, 0.005, -0.001};
    f.depth.nominal = 2;
    f.point_angle.given = true;
    f.counter_diameter.tolerance = orvelt::part::HoleFeature::Value::Tolerance::Unread;
    f.counter_depth.upper = 0.1;
    f.countersink_angle.lower = -1;
    f.occurrences.resize(2);
    f.occurrences[1].id = 91002;
    f.occurrences[1].faces = {7, 8};
    f.occurrences[1].placed = true;
    f.occurrences[1].point[0] = 1.5;
    f.occurrences[1].axis[2] = -1;
    part.hole_features = {f};
    part.box.known = true;
    part.box.min[0] = -2;
    part.box.max[2] = 40;
    part.model_unit = "m";

    orvelt::part::Part got;
    orvelt::model::ImportStats stats;
    ASSERT_TRUE(orvelt::DecodeImportedPart(orvelt::EncodeImportedPart(part, SomeStats()), &got, &stats));
    const orvelt::part::Hole& g = got.holes.at(0);
    EXPECT_EQ(g.id, 1);
    EXPECT_EQ(g.axis[1], -1);
    EXPECT_EQ(g.entry[2], 7.5);
    ASSERT_EQ(g.segments.size(), 2u);
    EXPECT_EQ(g.segments[1].end_diameter, 11);
    EXPECT_EQ(g.end, orvelt::part::Hole::End::DrillPoint);
    EXPECT_EQ(g.point_angle, 118);
    EXPECT_EQ(g.rims, std::vector<int>{11});
    EXPECT_EQ(g.faces, (std::vector<int>{4, 5}));
    EXPECT_EQ(g.body, 3);
    EXPECT_EQ(g.thread_diameter, 6);
    EXPECT_EQ(g.thread_depth, 9.5);
    ASSERT_EQ(got.dimensions.size(), 2u);
    const orvelt::part::SizeDimension& e = got.dimensions[0];
    EXPECT_EQ(e.kind, d.kind);
    EXPECT_EQ(e.tolerance, d.tolerance);
    EXPECT_EQ(e.id, 12424);
    // Exact on purpose: 3.3 has no finite binary form, so a passage through float would change it
    // and show here.
    EXPECT_EQ(e.nominal, 3.3);
    EXPECT_EQ(e.unit, "inch");
    EXPECT_EQ(e.upper, 0.005);
    EXPECT_EQ(e.lower, -0.001);
    EXPECT_EQ(e.fit, "H7");
    EXPECT_FALSE(e.has_value);
    EXPECT_EQ(e.count, 4);
    ASSERT_EQ(e.faces.size(), 1u);
    EXPECT_TRUE(e.faces[0].cone);
    EXPECT_EQ(e.faces[0].diameter, 6.6);
    EXPECT_EQ(e.faces[0].side, 1);
    EXPECT_TRUE(e.faces[0].placed);
    EXPECT_EQ(e.faces[0].point[1], 2.5);
    EXPECT_EQ(got.dimensions[1].fit, "");
    EXPECT_TRUE(got.box.known);
    EXPECT_EQ(got.box.min[0], -2);
    EXPECT_EQ(got.box.max[2], 40);
    EXPECT_EQ(got.model_unit, "m");
    EXPECT_EQ(got.unmeasured.at(0).message, "no surface");
    ASSERT_EQ(got.hole_features.size(), 1u);
    const orvelt::part::HoleFeature& k = got.hole_features[0];
    EXPECT_EQ(k.kind, f.kind);
    EXPECT_EQ(k.bottom, f.bottom);
    EXPECT_EQ(k.id, 91000);
    EXPECT_EQ(k.unit, "inch");
    EXPECT_TRUE(k.through);
    EXPECT_TRUE(k.diameter.given);
    EXPECT_EQ(k.diameter.nominal, 0.25);
    EXPECT_EQ(k.diameter.tolerance, f.diameter.tolerance);
    EXPECT_EQ(k.diameter.upper, 0.005);
    EXPECT_EQ(k.diameter.lower, -0.001);
    EXPECT_EQ(k.depth.nominal, 2);
    EXPECT_TRUE(k.point_angle.given);
    EXPECT_EQ(k.counter_diameter.tolerance, f.counter_diameter.tolerance);
    EXPECT_EQ(k.counter_depth.upper, 0.1);
    EXPECT_EQ(k.countersink_angle.lower, -1);
    ASSERT_EQ(k.occurrences.size(), 2u);
    EXPECT_EQ(k.occurrences[1].id, 91002);
    EXPECT_EQ(k.occurrences[1].faces, (std::vector<int>{7, 8}));
    EXPECT_TRUE(k.occurrences[1].placed);
    EXPECT_EQ(k.occurrences[1].point[0], 1.5);
    EXPECT_EQ(k.occurrences[1].axis[2], -1);
}

TEST(PartBytes, RoundTripAndNothingShortOfWhole) {
    std::string bytes = orvelt::EncodeImportedPart(SomePart(3), SomeStats());
    orvelt::part::Part part;
    orvelt::model::ImportStats stats;
    ASSERT_TRUE(orvelt::DecodeImportedPart(bytes, &part, &stats));
    ExpectSameParts(part, SomePart(3));
    EXPECT_EQ(stats.edges, 12);
    EXPECT_EQ(stats.ellipses_as_circles, 1);
    EXPECT_EQ(stats.warnings, SomeStats().warnings);
    // Encoding the decoded part again must give the same bytes. This also covers encoded members
    // that ExpectSameParts leaves out, and it needs an encoding that does not vary from call to
    // call.
    EXPECT_EQ(orvelt::EncodeImportedPart(part, stats), bytes);
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        orvelt::part::Part cut;
        orvelt::model::ImportStats cut_stats;
        EXPECT_FALSE(orvelt::DecodeImportedPart(bytes.substr(0, n), &cut, &cut_stats)) << n << " bytes";
    }
    EXPECT_FALSE(orvelt::DecodeImportedPart(bytes + "x", &part, &stats));
    // A count far beyond the bytes is refused, not allocated.
    std::string huge = bytes;
    // Read as a little-endian 64-bit number, the first eight bytes are now at least
    // 0x7f000000000000ff. The top bit stays clear, so even a signed type would see a huge positive
    // number, which a test for negative counts lets through.
    huge[0] = '\xff';
    huge[7] = '\x7f';
    EXPECT_FALSE(orvelt::DecodeImportedPart(huge, &part, &stats));
}

// A key as the cache makes them: 64 hex digits.
std::string Key(char digit) { return std::string(64, digit); }

// Gives a test a folder path but does not create the folder: Store makes what it needs, and tests
// that write files first call create_directories. Entry and Entries assume the cache is in the
// sub-folder cache; a test that puts it elsewhere builds its own paths.
class ModelCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name keeps the tests of one run apart. A later run can get the same path, so
        // leftovers of a run that was broken off are removed first; remove_all on a missing path
        // is no error.
        dir_ = fs::temp_directory_path() / ("orvelt-cache-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Entry(const std::string& key) { return (dir_ / "cache" / (key + ".part")).string(); }
    // Counts files named like entries: 64 characters of key and 5 of extension, 69 in all. The
    // condition adds 0 or 1. The cache folder must exist, or directory_iterator throws.
    int Entries() {
        int n = 0;
        for (const auto& e : fs::directory_iterator(dir_ / "cache"))
            n += e.path().extension() == ".part" && e.path().filename().string().size() == 64 + 5;
        return n;
    }

    fs::path dir_;
};

TEST_F(ModelCacheTest, KeepsAndFindsAPart) {
    orvelt::ModelCache cache((dir_ / "cache").string(), 1 << 20);
    orvelt::part::Part part;
    orvelt::model::ImportStats stats;
    EXPECT_EQ(cache.Load(Key('1'), &part, &stats), orvelt::ModelCache::Found::None);
    ASSERT_TRUE(cache.Store(Key('1'), SomePart(3), SomeStats()));
    ASSERT_EQ(cache.Load(Key('1'), &part, &stats), orvelt::ModelCache::Found::Entry);
    ExpectSameParts(part, SomePart(3));
    EXPECT_EQ(stats.warnings, SomeStats().warnings);
#if !defined(_WIN32)  // no such permissions there
    EXPECT_EQ(fs::status(dir_ / "cache").permissions() & fs::perms::all, fs::perms::owner_all);
#endif
    // Nothing is left beside the entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "cache"), fs::directory_iterator()), 1);
}

// Each way an entry can be spoilt: dropped, never decoded into a part.
TEST_F(ModelCacheTest, DamagedEntriesAreDropped) {
    // The positions follow the entry's layout: a head of 151 bytes, with the layout digit at 19, a
    // key digit at 25 and a digest digit at 90, then the encoded part. A changed head needs them
    // moved. The middle byte belongs to the part as long as that is at least 151 bytes long. The
    // xor and the two conditional swaps alter the byte whatever it was: the key of 2s gets a 0 at
    // 25. The lambdas capture nothing, so they convert to function pointers.
    struct Damage {
        const char* what;
        void (*spoil)(std::string& bytes);
    } damages[] = {
        {"a byte of the part changed", [](std::string& b) { b[b.size() / 2] ^= 0x10; }},
        {"cut short", [](std::string& b) { b.resize(b.size() - 9); }},
        {"cut inside the head", [](std::string& b) { b.resize(30); }},
        {"empty", [](std::string& b) { b.clear(); }},
        {"bytes added", [](std::string& b) { b += "more"; }},
        {"another layout", [](std::string& b) { b[19] = '9'; }},
        {"key changed", [](std::string& b) { b[25] = b[25] == '0' ? '1' : '0'; }},
        {"digest changed", [](std::string& b) { b[90] = b[90] == '0' ? '1' : '0'; }},
    };
    orvelt::ModelCache cache((dir_ / "cache").string(), 1 << 20);
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        ASSERT_TRUE(cache.Store(Key('2'), SomePart(4), SomeStats()));
        std::string bytes = command_run::Slurp(Entry(Key('2')));
        d.spoil(bytes);
        // The stream is a temporary, closed at the end of the statement, so the spoilt bytes are
        // in the file before Load opens it.
        std::ofstream(Entry(Key('2')), std::ios::binary | std::ios::trunc) << bytes;
        orvelt::part::Part part;
        orvelt::model::ImportStats stats;
        // Damage is reported once: this Load deletes the file, so the next finds no entry, and the
        // next round has to store it anew.
        EXPECT_EQ(cache.Load(Key('2'), &part, &stats), orvelt::ModelCache::Found::Damaged);
        EXPECT_FALSE(fs::exists(Entry(Key('2'))));
        EXPECT_EQ(cache.Load(Key('2'), &part, &stats), orvelt::ModelCache::Found::None);
    }
}

TEST_F(ModelCacheTest, KeptToItsSizeLeastUsedFirst) {
    // Encoded part plus 151 bytes of head, which the file size check below confirms. A cap of 3 *
    // entry holds three such entries with no byte to spare, so a fourth forces one out.
    std::uintmax_t entry = orvelt::EncodeImportedPart(SomePart(20), SomeStats()).size() + 151;  // with its head
    orvelt::ModelCache cache((dir_ / "cache").string(), 3 * entry);
    orvelt::part::Part part;
    orvelt::model::ImportStats stats;
    // The order of use is told from file times: without the pause two entries could carry the same
    // time, and which one goes would be open.
    for (char key : {'a', 'b', 'c'}) {
        ASSERT_TRUE(cache.Store(Key(key), SomePart(20), SomeStats()));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // file times apart
    }
    EXPECT_EQ(fs::file_size(Entry(Key('a'))), entry);
    // Load makes a the newest: the order turns from a, b, c into b, c, a, so storing d takes out
    // b. Without that refresh it would be a.
    ASSERT_EQ(cache.Load(Key('a'), &part, &stats), orvelt::ModelCache::Found::Entry);  // a used again
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(cache.Store(Key('d'), SomePart(20), SomeStats()));
    EXPECT_EQ(Entries(), 3);
    EXPECT_FALSE(fs::exists(Entry(Key('b'))));
    for (char key : {'a', 'c', 'd'}) EXPECT_TRUE(fs::exists(Entry(Key(key)))) << key;

    // A part larger than the whole cache is not kept, and takes nothing out.
    EXPECT_FALSE(cache.Store(Key('f'), SomePart(2000), SomeStats()));
    EXPECT_EQ(Entries(), 3);
    // Files that are not entries are left alone, also of an entry's extension.
    std::ofstream(dir_ / "cache" / "notes.txt") << std::string(10 * entry, 'x');
    // Ends in .part, but the name has 16 characters, not 69. Either stray file is ten entries
    // long, over three times the cap, so if it counted towards the size no entry would have room;
    // three remaining shows that it does not.
    std::ofstream(dir_ / "cache" / "my-download.part") << std::string(10 * entry, 'x');
    ASSERT_TRUE(cache.Store(Key('e'), SomePart(20), SomeStats()));
    EXPECT_TRUE(fs::exists(dir_ / "cache" / "notes.txt"));
    EXPECT_TRUE(fs::exists(dir_ / "cache" / "my-download.part"));
    EXPECT_EQ(Entries(), 3);
}

// The key is the file's bytes, the reader its extension picks, the reader's
// build and the reading options: the same bytes under another name or in
// another folder are one entry.
TEST_F(ModelCacheTest, KeyFollowsContentReaderAndOptionsNotTheName) {
    fs::create_directories(dir_ / "one");
    fs::create_directories(dir_ / "two");
    auto write = [](const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; };
    write(dir_ / "one" / "part.stp", "ISO-10303-21; model");
    write(dir_ / "two" / "part.stp", "ISO-10303-21; model");
    write(dir_ / "two" / "other.STEP", "ISO-10303-21; model");
    write(dir_ / "two" / "part.igs", "ISO-10303-21; model");
    // The other three differ from plain in one option apiece, so an option left out of the key
    // would show as a key equal to base.
    orvelt::model::ImportOptions plain, inch, raw, shape_only;
    inch.units = orvelt::model::ImportOptions::Units::Inch;
    raw.raw_edges = true;
    shape_only.read_pmi = false;
    // A file that cannot be hashed has an empty digest; the lambda then returns an empty key
    // without asking KeyOf, and that is what the missing file and the folder are checked for.
    auto key = [&](const fs::path& p, const std::string& reader, const orvelt::model::ImportOptions& o) {
        orvelt::HashedFile file(p.string());
        return file.digest().empty() ? std::string() : orvelt::ModelCache::KeyOf(file.digest(), p.string(), reader, o);
    };
    std::string base = key(dir_ / "one" / "part.stp", "r1", plain);
    ASSERT_EQ(base.size(), 64u);
    EXPECT_EQ(key(dir_ / "two" / "part.stp", "r1", plain), base);   // the same file elsewhere
    EXPECT_EQ(key(dir_ / "two" / "other.STEP", "r1", plain), base); // and under another name
    // The .igs file holds the same bytes as part.stp, so its key can differ just by the reader its
    // extension picks. The .STEP file above shares the key of .stp: neither letter case nor that
    // spelling counts.
    for (const std::string& other :
         {key(dir_ / "two" / "part.igs", "r1", plain), key(dir_ / "one" / "part.stp", "r2", plain),
          key(dir_ / "one" / "part.stp", "r1", inch), key(dir_ / "one" / "part.stp", "r1", raw),
          key(dir_ / "one" / "part.stp", "r1", shape_only)})
        EXPECT_NE(other, base);
    write(dir_ / "two" / "part.stp", "ISO-10303-21; modem");
    EXPECT_NE(key(dir_ / "two" / "part.stp", "r1", plain), base);
    EXPECT_EQ(key(dir_ / "missing.stp", "r1", plain), "");
    EXPECT_EQ(key(dir_ / "one", "r1", plain), "") << "a folder has no digest";
}

// An entry holds its key: one copied under another key is never served.
TEST_F(ModelCacheTest, AnEntryUnderAnotherKeyIsDropped) {
    orvelt::ModelCache cache((dir_ / "cache").string(), 1 << 20);
    const std::string a = Key('a'), b = Key('b');
    ASSERT_TRUE(cache.Store(a, SomePart(3), SomeStats()));
    // The copy is whole, and its digest still fits its part. What disagrees is the key in its
    // head, which is a's, with the name it now lies under.
    fs::copy_file(Entry(a), Entry(b));
    orvelt::part::Part part;
    orvelt::model::ImportStats stats;
    EXPECT_EQ(cache.Load(b, &part, &stats), orvelt::ModelCache::Found::Damaged);
    EXPECT_FALSE(fs::exists(Entry(b)));
    EXPECT_EQ(cache.Load(a, &part, &stats), orvelt::ModelCache::Found::Entry);
}

// An entry larger than the whole cache may hold was not written by orvelt:
// dropped without being read into memory.
TEST_F(ModelCacheTest, AnEntryBeyondTheCacheSizeIsDroppedUnread) {
    orvelt::ModelCache cache((dir_ / "cache").string(), 4096);
    const std::string k = Key('c');
    ASSERT_TRUE(cache.Store(k, SomePart(1), SomeStats()));
    // Grows the file to 1 MiB, 256 times the cap, with the stored bytes in front left as they
    // were. The size can be learnt from the file system without opening the entry.
    fs::resize_file(Entry(k), 1 << 20);
    orvelt::part::Part part;
    orvelt::model::ImportStats stats;
    EXPECT_EQ(cache.Load(k, &part, &stats), orvelt::ModelCache::Found::Damaged);
    EXPECT_FALSE(fs::exists(Entry(k)));
}

#if !defined(_WIN32)
// The bytes hashed are the bytes read: the file replaced at its path after
// it was hashed is still read as it was, and a write into it is seen.
TEST_F(ModelCacheTest, AHashedFileReadsTheBytesItHashed) {
    fs::create_directories(dir_);
    const fs::path path = dir_ / "part.stp", other = dir_ / "other.stp";
    std::ofstream(path, std::ios::binary) << "ISO-10303-21; first";
    std::ofstream(other, std::ios::binary) << "ISO-10303-21; second, longer";
    orvelt::HashedFile file(path.string());
    ASSERT_EQ(file.digest(), orvelt::Sha256Hex("ISO-10303-21; first"));
    // Puts the second file at the path. On POSIX the data of the first lives on while it is held
    // open, so ReadFrom has to lead to those bytes and not to whatever path now names.
    fs::rename(other, path);
    ASSERT_NE(file.ReadFrom(), "");
    EXPECT_EQ(command_run::Slurp(file.ReadFrom()), "ISO-10303-21; first");

    orvelt::HashedFile written(path.string());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ofstream(path, std::ios::binary | std::ios::app) << " and more";
    EXPECT_TRUE(written.Changed());
}

// Only a folder of this user's that nobody else may write is used; folders
// and entries are made for this user alone whatever the umask.
TEST_F(ModelCacheTest, OnlyAPrivateFolderIsUsed) {
    const fs::path folder = dir_ / "made" / "cache";
    // The umask belongs to the whole process. At 0 it takes no bits away, so the modes found on
    // disk are those asked for at creation. The result of Store is kept in a variable and asserted
    // once the old mask is back: an ASSERT before that would leave the test with the mask still 0.
    mode_t old = ::umask(0);
    orvelt::ModelCache cache(folder.string(), 1 << 20);
    EXPECT_EQ(cache.Unsafe(), "") << "missing: made when a part is kept";
    const std::string k = Key('d');
    bool stored = cache.Store(k, SomePart(2), SomeStats());
    ::umask(old);
    ASSERT_TRUE(stored);
    EXPECT_EQ(fs::status(dir_ / "made").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(folder / (k + ".part")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // Unsafe looks at the folder at the time of the call, so one object gives new answers as the
    // mode changes. Later, 0720 shows that write permission for the group alone is enough for a
    // refusal.
    fs::permissions(folder, fs::perms::all);
    EXPECT_EQ(cache.Unsafe(), "others may write in it (mode 0777)");
    EXPECT_FALSE(cache.Store(Key('e'), SomePart(2), SomeStats()));
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_write);
    EXPECT_NE(cache.Unsafe(), "");
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(cache.Unsafe(), "");
    std::ofstream(dir_ / "file") << "x";
    EXPECT_EQ(orvelt::ModelCache((dir_ / "file").string(), 1 << 20).Unsafe(), "it is not a folder");

    // An entry others may write is not served.
    fs::permissions(folder / (k + ".part"), fs::perms::others_write, fs::perm_options::add);
    orvelt::part::Part part;
    orvelt::model::ImportStats stats;
    // The entry is now 0602 with its bytes untouched and its folder back at 0700, so the entry's
    // own mode is what makes it Damaged.
    EXPECT_EQ(cache.Load(k, &part, &stats), orvelt::ModelCache::Found::Damaged);
}
#endif

#if !defined(_WIN32)
TEST(ModelCacheDirectory, FromTheEnvironment) {
    // The rows fall from xdg to home to nothing: a relative or empty xdg gives way to home, and a
    // relative home leaves an empty result. An empty string here is a variable set to nothing; the
    // check after the loop covers unset ones.
    struct Case {
        const char *xdg, *home, *expected;
    } cases[] = {
        {"/x/cache", "/home/u", "/x/cache/orvelt"},
        {"relative/cache", "/home/u", "/home/u/.cache/orvelt"},  // not absolute: ignored
        {"", "/home/u", "/home/u/.cache/orvelt"},
        {"", "home/u", ""},  // a relative HOME names no folder of the user's
    };
    // Copied before the first setenv, after which the pointer from getenv need not stay valid. For
    // an unset variable getenv returns null, which a std::string must not be built from.
    std::string xdg = getenv("XDG_CACHE_HOME") ? getenv("XDG_CACHE_HOME") : "";
    std::string home = getenv("HOME") ? getenv("HOME") : "";
    for (const Case& c : cases) {
        setenv("XDG_CACHE_HOME", c.xdg, 1);
        setenv("HOME", c.home, 1);
        // EXPECT and not ASSERT: a failed row must not leave the test before the old values are
        // put back.
        EXPECT_EQ(orvelt::ModelCacheDirectory(), c.expected) << c.xdg << " " << c.home;
    }
    unsetenv("XDG_CACHE_HOME");
    unsetenv("HOME");
    EXPECT_EQ(orvelt::ModelCacheDirectory(), "");
    setenv("XDG_CACHE_HOME", xdg.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
}
#endif

}  // namespace
