// Reading model files: checks of the file itself, the three readers, units.
//
//   FileChecks       missing, empty, unreadable, wrong kind, truncated
//   Units            the file's length unit, by name (STEP) or code (IGES)
//   Healing          OpenCASCADE's shape healing, without its quadratic checks
//   Readers          STEP (with its PMI), IGES, BREP through OpenCASCADE, its messages silenced
//                    (loose faces are sewn in sew_faces.cpp)
//   ImportModel      the public entry: read, convert units, build the part
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <BRepBndLib.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <BRep_Builder.hxx>
#include <IGESControl_Reader.hxx>
#include <IGESData_GlobalSection.hxx>
#include <IGESData_IGESModel.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <Standard_OutOfMemory.hxx>
#include <TColStd_SequenceOfAsciiString.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include "format/number_text.h"
#include "hostsim/ascii_case.h"
#include "model/model_shape.h"

namespace orvelt::model {
namespace {

namespace fs = std::filesystem;


[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw ImportError(path + ": " + what);
}

// A model with nothing to count: `why` says what it lacks; a STEP file that
// gives its shape only as a mesh says so.
[[noreturn]] void FailEmpty(const std::string& path, const ModelShape& model, const char* why) {
    if (model.tessellated > 0) Fail(path, "holds only tessellated shapes, no exact geometry to count holes in");
    Fail(path, std::string("the model holds no solids (") + why + ")");
}

// ---- FileChecks ----

// The first and last few kilobytes of a file: enough to tell its kind and
// whether it was cut off, without reading a large model twice.
struct FileEnds {
    std::string head, tail;
};

// The name to open `path` by: the file opened already, when the caller gave
// one (ImportOptions::read_from), else the path itself.
const std::string& FileToOpen(const std::string& path, const ImportOptions& options) {
    return options.read_from.empty() ? path : options.read_from;
}

// The file at `path`, opened as `source` (FileToOpen).
FileEnds CheckFile(const std::string& path, const std::string& source) {
    std::error_code ec;
    fs::file_status st = fs::status(source, ec);
    if (!fs::exists(st)) Fail(path, "no such file");
    if (fs::is_directory(st)) Fail(path, "is a directory, not a model file");
    if (!fs::is_regular_file(st)) Fail(path, "is not a regular file");
    std::uintmax_t size = fs::file_size(source, ec);
    if (ec) Fail(path, "cannot be read (" + ec.message() + ")");
    if (size == 0) Fail(path, "the file is empty");
    std::ifstream in(source, std::ios::binary);
    if (!in) Fail(path, "cannot be opened for reading");
    const std::uintmax_t kPeek = 4096;
    FileEnds ends;
    ends.head.resize(static_cast<size_t>(std::min(size, kPeek)));
    in.read(&ends.head[0], static_cast<std::streamsize>(ends.head.size()));
    ends.tail.resize(static_cast<size_t>(std::min(size, kPeek)));
    in.seekg(static_cast<std::streamoff>(size - ends.tail.size()));
    in.read(&ends.tail[0], static_cast<std::streamsize>(ends.tail.size()));
    if (!in) Fail(path, "cannot be read");
    return ends;
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    if (s.compare(0, 3, "\xEF\xBB\xBF") == 0) b = 3;  // UTF-8 byte order mark
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && (std::isspace(static_cast<unsigned char>(s[e - 1])) || s[e - 1] == '\0')) --e;
    return s.substr(b, e - b);
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// A STEP file (ISO 10303-21) opens with its magic line and closes with its
// end line; a file cut short misses the end.
void CheckStepText(const std::string& path, const FileEnds& ends) {
    if (!StartsWith(Trim(ends.head), "ISO-10303-21;"))
        Fail(path, "not a STEP file (it does not begin with ISO-10303-21;)");
    if (!EndsWith(Trim(ends.tail), "END-ISO-10303-21;"))
        Fail(path, "the STEP file is truncated (it does not end with END-ISO-10303-21;)");
}

// IGES lines are 80 columns, column 73 naming the section: the file opens
// with a Start (S) line and closes with the Terminate (T) line.
char IgesSection(const std::string& line) {
    std::string l = line;
    while (!l.empty() && (l.back() == '\r' || l.back() == '\n')) l.pop_back();
    return l.size() >= 73 ? l[72] : '\0';
}

void CheckIgesText(const std::string& path, const FileEnds& ends) {
    std::string head = ends.head.substr(0, ends.head.find('\n'));
    if (IgesSection(head) != 'S')
        Fail(path, "not an IGES file (its first line is not an IGES start line)");
    std::string tail = Trim(ends.tail);
    size_t nl = tail.rfind('\n');
    std::string last = nl == std::string::npos ? tail : tail.substr(nl + 1);
    if (IgesSection(last) != 'T')
        Fail(path, "the IGES file is truncated (its last line is not the terminate line)");
}

void CheckBrepText(const std::string& path, const FileEnds& ends) {
    std::string head = Trim(ends.head);
    if (!StartsWith(head, "DBRep_DrawableShape") && !StartsWith(head, "CASCADE Topology V"))
        Fail(path, "not a BREP file (it does not begin with an OpenCASCADE topology header)");
}

// ---- Units ----

// IGES unit codes, which OpenCASCADE also uses to name units.
struct UnitEntry {
    int iges_code;
    LengthUnit unit;
    const char* step_names;           // lower-case names a STEP file may give, '|'-separated
    bool metric;                      // read in millimetres by default, else in inches
};

const UnitEntry kUnits[] = {
    {1, {"inch", 25.4}, "|inch|in|", false},
    {2, {"mm", 1.0}, "|millimetre|millimeter|mm|", true},
    {4, {"ft", 304.8}, "|foot|feet|ft|", false},
    {5, {"mi", 1609344.0}, "|mile|mi|", false},
    {6, {"m", 1000.0}, "|metre|meter|m|", true},
    {7, {"km", 1000000.0}, "|kilometre|kilometer|km|", true},
    {8, {"mil", 0.0254}, "|mil|thou|", false},
    {9, {"um", 0.001}, "|micrometre|micrometer|micron|um|", true},
    {10, {"cm", 10.0}, "|centimetre|centimeter|cm|", true},
    {11, {"uin", 0.0000254}, "|microinch|uin|", false},
};

const LengthUnit kMillimetre = {"mm", 1.0}, kInch = {"inch", 25.4};

// The unit lengths of a model in `unit` are read in by default: a part
// designed in metres, centimetres or micrometres is read in millimetres by
// every CAD user (in metres the tool's three decimals would round to a
// millimetre), one in feet or mils in inches.
LengthUnit ReadingUnit(const LengthUnit& unit) {
    for (const UnitEntry& u : kUnits)
        if (std::strcmp(u.unit.name, unit.name) == 0) return u.metric ? kMillimetre : kInch;
    return kMillimetre;
}

const UnitEntry* UnitByName(const std::string& name) {
    std::string key = "|" + AsciiLower(Trim(name)) + "|";
    for (const UnitEntry& u : kUnits)
        if (std::strstr(u.step_names, key.c_str())) return &u;
    return nullptr;
}

const UnitEntry* UnitByCode(int code) {
    for (const UnitEntry& u : kUnits)
        if (u.iges_code == code) return &u;
    return nullptr;
}

}  // namespace

bool LengthUnitByName(const std::string& name, LengthUnit* unit) {
    const UnitEntry* u = UnitByName(name);
    if (u) *unit = u->unit;
    return u != nullptr;
}

namespace {

// ---- Healing ----

// OpenCASCADE heals every shape its STEP and IGES readers make (ShapeFix:
// missing seams, tolerances, orientation). Its default healing also checks
// the wires of each face for self-intersections and for intersections with
// each other, which costs the square of the number of wires in a face: 52 s
// for a plate with 2,000 holes, against 8 s without. The edges' geometry,
// all the importer reads, does not depend on those checks, so the importer
// uses the standard healing without them. OpenCASCADE takes such settings
// only from a resource file found through an environment variable
// (CSF_<name>Defaults), in a directory of ours: the caller's private scratch
// directory (ImportOptions::scratch_dir) or, without one, a directory made
// for this read alone with mkdtemp. The file is created exclusively (never
// through a link someone left there) and removed when the read ends. When
// any of that fails the readers keep their defaults: slower on such plates,
// same result.
//
// Its fix of each face's wire orientation (ShapeFix_Face::FixOrientation)
// classifies every wire of a face against the others, again at the square
// of the wires: on a plate with 2,000 holes it was 18 % of the import. It
// changed no edge of any model tried (the public models and plates of 500 to
// 4,000 holes, tested), and it is left out too unless asked for
// (ImportOptions::fix_face_orientation).
std::string HealingText(bool fix_orientation) {
    std::string text;
    for (const char* format : {"FromSTEP", "FromIGES"}) {
        std::string f = format;
        text += f + ".exec.op : FixShape\n" + f + ".FixShape.Tolerance3d : &Runtime.Tolerance\n" + f +
                ".FixShape.MaxTolerance3d : &Runtime.MaxTolerance\n" + f + ".FixShape.MinTolerance3d : 1.e-7\n" + f +
                ".FixShape.FixSameParameterMode : 0\n" + f + ".FixShape.CreateOpenSolidMode : " +
                (f == "FromIGES" ? "1" : "0") + "\n" + f + ".FixShape.FixSelfIntersectionMode : 0\n" + f +
                ".FixShape.FixIntersectingWiresMode : 0\n";
        if (!fix_orientation) text += f + ".FixShape.FixOrientationMode : 0\n";
    }
    return text;
}

// OpenCASCADE keeps a resource it loaded by name (and file time, to the
// second), so each set of settings has a name of its own.
const char* HealingResourceName(bool fix_orientation) { return fix_orientation ? "OrveltReadOriented" : "OrveltRead"; }

const char* const kResourceParameters[] = {"read.step.resource.name", "read.iges.resource.name"};

// The healing settings for one read: written on construction, removed with
// their directory (when made here) on destruction.
class HealingSettings {
public:
    HealingSettings(const std::string& scratch_dir, bool fix_orientation)
        : name_(HealingResourceName(fix_orientation)), text_(HealingText(fix_orientation)) {
        std::string dir = scratch_dir;
        if (dir.empty()) {
            std::error_code ec;
            fs::path base = fs::temp_directory_path(ec);
            if (ec) return;
            std::string pattern = (base / "orvelt-read-XXXXXX").string();
            if (!::mkdtemp(&pattern[0])) return;
            dir = own_dir_ = pattern;
        }
        if (!WriteResource(dir)) return;
        ::setenv(("CSF_" + name_ + "Defaults").c_str(), dir.c_str(), 1);
        // Interface_Static holds the readers' process-wide parameters; they
        // exist once a reader was made. The readers' own resources come back
        // when the read ends, with our file gone.
        for (const char* name : kResourceParameters) {
            const char* value = Interface_Static::CVal(name);
            saved_.push_back(value ? value : "");
            Interface_Static::SetCVal(name, name_.c_str());
        }
    }
    ~HealingSettings() {
        for (size_t i = 0; i < saved_.size(); ++i) Interface_Static::SetCVal(kResourceParameters[i], saved_[i].c_str());
        if (!file_.empty()) ::unlink(file_.c_str());
        if (!own_dir_.empty()) ::rmdir(own_dir_.c_str());
    }
    HealingSettings(const HealingSettings&) = delete;
    HealingSettings& operator=(const HealingSettings&) = delete;

private:
    bool WriteResource(const std::string& dir) {
        std::string file = (fs::path(dir) / name_).string();
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        file_ = file;
        bool written = ::write(fd, text_.data(), text_.size()) == static_cast<ssize_t>(text_.size());
        return ::close(fd) == 0 && written;
    }

    std::string name_, text_;  // of the resource
    std::string own_dir_;  // made for this read
    std::string file_;     // the resource file, once created
    std::vector<std::string> saved_;  // the parameters' values before the read
};

// ---- Readers ----

// OpenCASCADE's readers print their traces and warnings to stdout, mostly
// through the default messenger, some (the BREP reader) straight to
// std::cout. The command's output must stay the tool's own, so while a file
// is read the messenger has no printers and std::cout writes nowhere.
class QuietOutput {
public:
    QuietOutput() : messenger_(Message::DefaultMessenger()) {
        saved_printers_ = messenger_->Printers();
        messenger_->ChangePrinters().Clear();
        saved_cout_ = std::cout.rdbuf(&discard_);
    }
    ~QuietOutput() {
        std::cout.rdbuf(saved_cout_);
        messenger_->ChangePrinters() = saved_printers_;
    }

private:
    struct Discard : std::streambuf {
        int overflow(int c) override { return traits_type::not_eof(c); }
    };
    Handle(Message_Messenger) messenger_;
    Message_SequenceOfPrinters saved_printers_;
    Discard discard_;
    std::streambuf* saved_cout_;
};

// A reader holds the whole parsed file and what its entities became, and
// the shape they make is as large; freeing them piece by piece takes a good
// part of a second on a large model, which a process about to end can leave
// to its end (ImportOptions::keep_reader_memory).
template <class Reader>
void KeepIfAsked(const ImportOptions& options, std::unique_ptr<Reader>& reader) {
    if (options.keep_reader_memory) reader.release();
}

// What the STEP and IGES readers end with: the roots of the file, once its
// unit is set, transferred into the one shape of the model.
template <class Reader>
void TransferShape(const std::string& path, const ImportOptions& options, std::unique_ptr<Reader>& owned,
                   ModelShape* model) {
    Reader& reader = *owned;
    if (reader.NbRootsForTransfer() == 0) FailEmpty(path, *model, "no shapes to read");
    reader.TransferRoots();
    model->shape = reader.OneShape();
    KeepIfAsked(options, owned);
}

// The dimensions, hole features and notes of the file's semantic PMI, read
// after the shape; a failure to read them is a warning, and the model is
// counted without them.
void ReadPmi(STEPControl_Reader& reader, ModelShape* model) {
    try {
        model->dimensions = ReadStepDimensions(reader, model->unit);
        model->hole_features = ReadStepHoleFeatures(reader, model->unit, &model->warnings);
        model->notes = ReadStepNotes(reader, model->shape);
    } catch (const Standard_OutOfMemory&) {
        throw std::bad_alloc();
    } catch (const Standard_Failure& e) {
        model->dimensions.clear();
        model->hole_features = StepHoleFeatures();
        model->notes = StepNotes();
        model->warnings.push_back("the PMI could not be read (" + FailureText(e) + "): counted without it");
    }
}

// The file read, its damage checked and its unit found, before the
// transfer; `reader` is told to transfer in the file's own unit.
ModelShape OpenStep(const std::string& path, const ImportOptions& options, STEPControl_Reader& reader) {
    if (reader.ReadFile(FileToOpen(path, options).c_str()) != IFSelect_RetDone || reader.StepModel().IsNull())
        Fail(path, "not a readable STEP file (the STEP reader rejected its contents)");
    // The reader goes on past syntax errors and unresolved references and
    // leaves the entities concerned incomplete, which the translation then
    // dereferences (a crash, not an exception). A file whose shape holds such
    // an entity is damaged: refuse it with the reader's first complaint. So is
    // one with damage and no shape at all: the damage may be what cut the
    // shape off. Damage elsewhere (units, PMI, styles) leaves the shape whole.
    StepShapeFacts damage = InspectStepShape(reader);
    if (damage.in_shape > 0 || (damage.outside > 0 && reader.NbRootsForTransfer() == 0))
        Fail(path, "the STEP file is damaged (" +
                       (damage.in_shape > 0 ? damage.first_in_shape : damage.first_outside) + ")");
    ModelShape model;
    model.precision = damage.uncertainty;
    model.tessellated = damage.tessellated;
    // Damage elsewhere is said only where it touches what the count reads.
    std::string left_out = LeftOutWarning(damage);
    if (!left_out.empty()) model.warnings.push_back(left_out);
    TColStd_SequenceOfAsciiString lengths, angles, solid_angles;
    reader.FileUnits(lengths, angles, solid_angles);
    for (int i = 1; i <= lengths.Length(); ++i)
        if (LengthUnitByName(lengths(i).ToCString(), &model.unit)) break;
    // Transfer in the file's own unit: lengths keep the values the file
    // holds (a .281 inch hole stays 0.281, not 7.1374 mm).
    reader.SetSystemLengthUnit(model.unit.mm);
    // A model whose supplemental geometry cannot be looked at is read
    // without modelled threads: they only name what the holes are for.
    try {
        model.free_surfaces = FreeSurfacesOf(reader);
    } catch (const Standard_OutOfMemory&) {
        throw std::bad_alloc();
    } catch (const Standard_Failure&) {
    }
    return model;
}

// The names of the solids, which only name the chart's bodies: a failure
// to read them leaves the bodies numbered.
void ReadSolidNames(const STEPControl_Reader& reader, ModelShape* model) {
    try {
        model->solid_names = StepSolidNames(reader, model->shape);
    } catch (const Standard_OutOfMemory&) {
        throw std::bad_alloc();
    } catch (const Standard_Failure&) {
        model->solid_names.clear();
    }
}

ModelShape ReadStep(const std::string& path, const ImportOptions& options) {
    std::unique_ptr<STEPControl_Reader> owned(new STEPControl_Reader);
    HealingSettings healing(options.scratch_dir, options.fix_face_orientation);
    ModelShape model = OpenStep(path, options, *owned);
    // The names and the PMI are read from the file's entities and the
    // transfer's record of what it made of each: after the transfer, before
    // the reader goes.
    if (owned->NbRootsForTransfer() == 0) FailEmpty(path, model, "no shapes to read");
    owned->TransferRoots();
    model.shape = owned->OneShape();
    ReadSolidNames(*owned, &model);
    if (options.read_pmi) ReadPmi(*owned, &model);
    KeepIfAsked(options, owned);
    return model;
}

ModelShape ReadIges(const std::string& path, const ImportOptions& options) {
    std::unique_ptr<IGESControl_Reader> owned(new IGESControl_Reader);
    IGESControl_Reader& reader = *owned;
    HealingSettings healing(options.scratch_dir, options.fix_face_orientation);
    if (reader.ReadFile(FileToOpen(path, options).c_str()) != IFSelect_RetDone)
        Fail(path, "not a readable IGES file (the IGES reader rejected its contents)");
    ModelShape model;
    IGESData_GlobalSection global = reader.IGESModel()->GlobalSection();
    const UnitEntry* u = UnitByCode(global.UnitFlag());
    if (global.UnitFlag() == 3 && !global.UnitName().IsNull())
        u = UnitByName(global.UnitName()->ToCString());
    if (u) model.unit = u->unit;
    if (global.Resolution() > 0) model.precision = global.Resolution();
    // Transfer in the file's own unit, as for STEP.
    global.SetCascadeUnit(model.unit.mm);
    reader.IGESModel()->SetGlobalSection(global);
    TransferShape(path, options, owned, &model);
    return model;
}

// BREP files carry no unit; OpenCASCADE's own convention is millimetres.
// OpenCASCADE's BREP reader loops for ever on some truncated files (it
// keeps reading a stream that has already failed), so the stream throws at
// its first failed read instead.
ModelShape ReadBrep(const std::string& path, const ImportOptions& options) {
    ModelShape model;
    BRep_Builder builder;
    std::ifstream in(FileToOpen(path, options), std::ios::binary);
    try {
        in.exceptions(std::ios::failbit | std::ios::badbit);
        BRepTools::Read(model.shape, in, builder);
    } catch (const std::ios_base::failure&) {
        model.shape.Nullify();
    } catch (const Standard_Failure&) {
        model.shape.Nullify();
    }
    if (model.shape.IsNull()) Fail(path, "the BREP file could not be read (truncated or damaged)");
    return model;
}

int CountOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum type) {
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, type, map);
    return map.Extent();
}

// Runs `work` on the model of `path`: an OpenCASCADE failure in it is the
// file's, an ImportError saying `what` and why; running out of memory is not
// a fault of the file, and the caller reports its memory limit.
template <class Work>
auto FailingAsFile(const std::string& path, const char* what, Work&& work) -> decltype(work()) {
    try {
        return work();
    } catch (const Standard_OutOfMemory&) {
        throw std::bad_alloc();
    } catch (const Standard_Failure& e) {
        Fail(path, std::string(what) + " (" + FailureText(e) + ")");
    }
}

}  // namespace

TopoDS_Shape ReadStepShapeOnly(STEPControl_Reader& reader, const std::string& path) {
    HealingSettings healing(std::string(), false);
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) return TopoDS_Shape();
    reader.TransferRoots();
    return reader.OneShape();
}

std::string FailureText(const Standard_Failure& failure) {
    const char* msg = failure.GetMessageString();
    return msg && *msg ? msg : failure.DynamicType()->Name();
}

ModelShape ReadModelShape(const std::string& path, const ImportOptions& options) {
    ModelFormat format = ModelFormatOfFile(path, options.read_from);
    if (format == ModelFormat::None)
        Fail(path, std::string("not a model file (") + kModelExtensions + ", or a STEP file beginning with ISO-10303-21;)");
    FileEnds ends = CheckFile(path, FileToOpen(path, options));
    switch (format) {
        case ModelFormat::Step: CheckStepText(path, ends); break;
        case ModelFormat::Iges: CheckIgesText(path, ends); break;
        default: CheckBrepText(path, ends); break;
    }
    ReportProgress(options, "reading " + path);
    QuietOutput quiet;
    return FailingAsFile(path, "the model could not be read", [&] {
        switch (format) {
            case ModelFormat::Step: return ReadStep(path, options);
            case ModelFormat::Iges: return ReadIges(path, options);
            default: return ReadBrep(path, options);
        }
    });
}

part::Part ImportModel(const std::string& path, const ImportOptions& options, ImportStats* stats) {
    ImportStats local;
    ImportStats& st = stats ? *stats : local;
    st = ImportStats();

    ModelShape model = ReadModelShape(path, options);
    if (!model.shape.IsNull()) {
        // The hole features' and the notes' faces follow the sewing as the
        // dimensions' do.
        std::vector<ShapeDimension>& features = model.hole_features.faces;
        std::vector<ShapeDimension>& notes = model.notes.faces;
        const size_t dimensions = model.dimensions.size(), tied = features.size();
        model.dimensions.insert(model.dimensions.end(), features.begin(), features.end());
        model.dimensions.insert(model.dimensions.end(), notes.begin(), notes.end());
        model.shape = SolidsFromLooseFaces(model.shape, model.precision, &model.dimensions);
        features.assign(model.dimensions.begin() + dimensions, model.dimensions.begin() + dimensions + tied);
        notes.assign(model.dimensions.begin() + dimensions + tied, model.dimensions.end());
        model.dimensions.resize(dimensions);
    }
    LengthUnit target = ReadingUnit(model.unit);
    if (options.units == ImportOptions::Units::Millimetre) target = kMillimetre;
    if (options.units == ImportOptions::Units::Inch) target = kInch;
    bool converted = std::strcmp(target.name, model.unit.name) != 0;
    double scale = converted ? model.unit.mm / target.mm : 1.0;
    st.unit = target.name;
    st.model_unit = model.unit.name;
    st.warnings = model.warnings;
    st.solids = model.shape.IsNull() ? 0 : CountOf(model.shape, TopAbs_SOLID);
    int faces = model.shape.IsNull() ? 0 : CountOf(model.shape, TopAbs_FACE);
    std::string precision;
    if (model.precision > 0) precision = ", precision " + orvelt::Significant(model.precision, 6);
    ReportProgress(options, "model read: " + std::to_string(st.solids) + " solids, " +
                        std::to_string(faces) + " faces, unit " + model.unit.name + precision);

    Part part;
    part.name = fs::path(path).stem().string();
    part.unit = st.unit;
    if (converted) part.model_unit = model.unit.name;
    // The PMI's faces numbered in the shape counted; a failure there is a
    // warning, and the model is counted without that part of its PMI.
    auto on_shape = [&](bool any, auto&& number) {
        if (model.shape.IsNull() || !any) return;
        try {
            number();
        } catch (const Standard_OutOfMemory&) {
            throw std::bad_alloc();
        } catch (const Standard_Failure& e) {
            st.warnings.push_back("the PMI's faces could not be read (" + FailureText(e) + "): counted without it");
        }
    };
    on_shape(!model.dimensions.empty(),
             [&] { part.dimensions = DimensionsOnShape(model.dimensions, model.shape, scale); });
    on_shape(!model.notes.notes.empty(), [&] { part.notes = NotesOnShape(model.notes, model.shape); });
    on_shape(!model.hole_features.features.empty(),
             [&] { part.hole_features = HoleFeaturesOnShape(model.hole_features, model.shape, scale); });
    if (!model.shape.IsNull())
        FailingAsFile(path, "the model's edges could not be read",
                      [&] {
                          AddShapeObjects(model.shape, scale, model.precision, options, &part, &st);
                          NameHoleBodies(model.shape, model.solid_names, &part);
                      });
    AttachModelledThreads(model.free_surfaces, scale, &part.holes);
    if (faces == 0 && st.free_circles == 0) FailEmpty(path, model, "no faces or circles to count");
    if (options.display_mesh && faces > 0) {
        ReportProgress(options, "shading " + std::to_string(faces) + " faces");
        part.mesh = MeshOfShape(model.shape, scale, &st.warnings);
    }
    // The shape too is left to the process's end (a counted reference that
    // is never released).
    if (options.keep_reader_memory) new TopoDS_Shape(model.shape);
    return part;
}

}  // namespace orvelt::model
