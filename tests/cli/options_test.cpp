// The command line as parsed into options: the accepted spellings, and the
// mistakes a user makes, each refused with a message that names it.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/options.h"

namespace {

using orvelt::CommandLine;
using orvelt::ParseCommandLine;
using orvelt::UsageError;

// Feeds command lines to ParseCommandLine and checks either the options it returns or the text of
// the UsageError it throws. Words cuts a line at whitespace and knows no quotes, so arguments that
// contain spaces are passed as a vector instead. Refusal turns the exception into its message,
// which the tables of mistakes are held against. Other tests look at the help pages and at the
// search for the closest word directly.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// A line that parses gives "(accepted)", which matches none of the expected messages, so a missing
// refusal fails with a readable text. An exception of another type passes through and fails the
// test.
std::string Refusal(const std::string& line) {
    try {
        ParseCommandLine(Words(line));
    } catch (const UsageError& e) {
        return e.what();
    }
    return "(accepted)";
}

}  // namespace

TEST(Options, SpellingsOfTheSameRequest) {
    // The lines vary the order, the way a value is attached (a space or =), the letter case of the
    // view and a -- before the file; the same checks then hold for the three.
    for (const char* line : {"count a.json --digits 2 --matrix-digits 9 --wcs front --svg p.svg",
                             "count --digits=2 a.json --matrix-digits=9 --wcs=FRONT --svg=p.svg",
                             "count --wcs Front --svg p.svg --matrix-digits 9 --digits 2 -- a.json"}) {
        orvelt::Options o = ParseCommandLine(Words(line)).options;
        EXPECT_EQ(o.input, "a.json") << line;
        EXPECT_EQ(o.digits, 2) << line;
        EXPECT_EQ(o.settings.val_digits, 2) << line;
        EXPECT_EQ(o.settings.mtx_digits, 9) << line;
        ASSERT_TRUE(o.wcs) << line;
        EXPECT_EQ(o.wcs->view, "front") << line;
        // The name of the view alone would not do: the matrix must be filled in too. An identity
        // matrix has 0 at index 7.
        EXPECT_EQ(o.wcs->system.matrix[7], -1.0) << line;
        EXPECT_EQ(o.svg, "p.svg") << line;
        EXPECT_FALSE(o.json) << line;
    }
}

// Options left out stay empty, so a default can still depend on the others. With --matrix-digits 4
// alone the value decimals become 4 - 3 = 1, the same gap of three by which --digits 9 needs
// --matrix-digits 12 in the table of mistakes.
TEST(Options, NotGivenStaysDistinctFromDefaults) {
    orvelt::Options o = ParseCommandLine(Words("count a.step")).options;
    EXPECT_FALSE(o.digits);
    EXPECT_FALSE(o.matrix_digits);
    EXPECT_FALSE(o.wcs);
    EXPECT_FALSE(o.select);
    EXPECT_EQ(o.angle_tolerance, 1e-6);
    EXPECT_FALSE(o.units);
    EXPECT_FALSE(o.plugin);
    EXPECT_TRUE(o.settings == orvelt::ToolSettings());
    // Value decimals not given follow the matrix decimals down, as the menu does.
    EXPECT_EQ(ParseCommandLine(Words("count a.json --matrix-digits 4")).options.settings.val_digits, 1);

    orvelt::Options import = ParseCommandLine(Words("import M.STEP -o m.json --units INCH")).options;
    EXPECT_EQ(import.output, "m.json");
    EXPECT_EQ(import.units, orvelt::model::ImportOptions::Units::Inch);
    // A value that starts with a minus sign is still the option's value.
    orvelt::Options wcs = ParseCommandLine(Words("count a.json --wcs -1,0,0,0,-1,0,0,0,1")).options;
    ASSERT_TRUE(wcs.wcs);
    // Numbers fill the matrix and leave the view empty, where a named view fills both.
    EXPECT_FALSE(wcs.wcs->view);
    EXPECT_EQ(wcs.wcs->system.matrix[0], -1.0);

    orvelt::Options all = ParseCommandLine(Words("count a.step --wcs ALL --select All --angle-tolerance=1e-4")).options;
    ASSERT_TRUE(all.wcs);
    EXPECT_EQ(all.wcs->mode, orvelt::WcsMode::AllDirections);
    EXPECT_EQ(all.select, orvelt::Offer::All);
    EXPECT_EQ(all.angle_tolerance, 1e-4);
}

TEST(Options, MistakesAreRefusedByName) {
    struct Case {
        const char* line;
        const char* says;
    };
    // The text in says is searched for inside the message, so a row may give a part of it. Words
    // turns the empty line into no arguments at all. Value decimals end at 11 and matrix decimals
    // at 14, three more, so 9 with 10 is refused though both lie in their ranges.
    // 99999999999999999999 does not fit in 64 bits and still has to be reported as out of range,
    // digits intact, not as something that is no number.
    const Case cases[] = {
        {"", "no command given"},
        {"cuont a.json", "unknown command 'cuont' (did you mean count?)"},
        {"--digits 2 count a.json", "the command comes first"},
        {"count", "orvelt count needs a MODEL file"},
        {"run", "orvelt run needs a SESSION file"},
        {"run a.json b.json", "more than one input file: 'a.json' and 'b.json'"},
        {"count a.json b.json --svg p.svg", "--svg writes the output of one file's count"},
        {"count a.json b.json --jobs 0", "--jobs must be a number of files from 1 to 1024"},
        {"count a.json --digits 2 --digits 3", "--digits is given more than once"},
        {"count a.json --svg a.svg --svg=b.svg", "--svg is given more than once"},
        {"count a.json --digits", "--digits needs a value (N)"},
        {"count a.json --wcs=", "--wcs needs a value (all|VIEW|NUMBERS), not an empty one"},
        {"help cuont", "no help for 'cuont': not a command (did you mean count?)"},
        {"count a.json --digits two", "--digits expects a whole number, not 'two'"},
        {"count a.json --digits 12", "--digits must be from 0 to 11, not 12"},
        {"count a.json --table holes.txt", "--table writes a .csv or a .json file, not 'holes.txt' (--table-format csv or json chooses for any other name)"},
        {"count a.json --table-format json", "--table-format needs --table FILE (or - for standard output)"},
        {"count a.json --table - --table-format xml", "--table-format must be csv or json, not 'xml'"},
        {"count a.json --digits 99999999999999999999", "--digits must be from 0 to 11, not 99999999999999999999 (out of range)"},
        {"count a.json --matrix-digits -99999999999", "--matrix-digits must be from 3 to 14, not -99999999999 (out of range)"},
        {"count a.json --matrix-digits 15", "--matrix-digits must be from 3 to 14, not 15"},
        {"count a.json --digits 9 --matrix-digits 10", "--digits 9 needs --matrix-digits 12 or more"},
        {"count a.json --use-z=yes", "--use-z takes no value"},
        {"count a.json --jsn r.json", "unknown option '--jsn' (did you mean --json?)"},
        {"count a.json --colour red", "unknown option '--colour'"},
        {"run a.json --use-z", "--use-z is not an option of orvelt run"},
        {"import a.step --svg p.svg -o b.json", "--svg is not an option of orvelt import"},
        {"count a.json --wcs frnt", "not 'frnt' (did you mean front?)"},
        {"count a.json --wcs diagonal", "--wcs must be all, one of top|bottom|front|back|left|right or numbers"},
        {"count a.step --select hole", "--select must be holes or all, not 'hole' (did you mean holes?)"},
        {"count a.step --angle-tolerance 0", "--angle-tolerance must be a number of radians above 0 and below 0.5"},
        {"count a.step --angle-tolerance 1e-6rad", "not '1e-6rad'"},
        {"count a.json --wcs 1,0,0", "--wcs takes 9 numbers"},
        {"count a.step --units cm", "--units must be mm or inch, not 'cm'"},
        {"count a.json --units mm", "--units applies to model files (STEP, IGES, BREP), not to a.json"},
        {"count part.txt", "part.txt: not a part or model file (.json, .step, .stp, .p21, .iges, .igs, .brep, .brp)"},
        {"count part", "part: not a part or model file"},
        {"run model.step", "model.step: not a session file (.json)"},
        {"import part.json -o x.json", "part.json: not a model file"},
        {"import a.step", "orvelt import needs -o FILE"},
    };
    for (const Case& c : cases) EXPECT_NE(Refusal(c.line).find(c.says), std::string::npos) << c.line << "\n" << Refusal(c.line);
}

TEST(Options, HelpAndVersionWinOverTheRest) {
    // The import row holds two mistakes, the unit cm and the missing -o, and must still give the
    // import page: a request for help has to be found before the rest is refused. Help without a
    // command leaves help_for empty.
    struct Case {
        const char* line;
        CommandLine::Action action;
        std::optional<orvelt::Command> help_for;
    };
    const Case cases[] = {
        {"--help", CommandLine::Action::Help, std::nullopt},
        {"-h", CommandLine::Action::Help, std::nullopt},
        {"help run", CommandLine::Action::Help, orvelt::Command::Run},
        {"count --help", CommandLine::Action::Help, orvelt::Command::Count},
        {"import x.step --units cm -h", CommandLine::Action::Help, orvelt::Command::Import},
        {"--version", CommandLine::Action::Version, std::nullopt},
    };
    for (const Case& c : cases) {
        CommandLine line = ParseCommandLine(Words(c.line));
        EXPECT_EQ(line.action, c.action) << c.line;
        EXPECT_EQ(line.help_for, c.help_for) << c.line;
    }
    // Each command's page names its own options and none of another's.
    std::string count = orvelt::CommandHelp(orvelt::Command::Count);
    EXPECT_NE(count.find("--wcs all|VIEW|NUMBERS"), std::string::npos);
    EXPECT_EQ(count.find("--output"), std::string::npos);
    EXPECT_NE(orvelt::CommandHelp(orvelt::Command::Import).find("-o, --output FILE"), std::string::npos);
}

TEST(Options, ClosestMatchIsOnlyAPlausibleTypo) {
    // Two letters are swapped in fornt and rigth; BOTOM lacks one and is in capitals. From up to
    // top takes two edits, as many as the word has letters, so nothing is suggested, and the
    // result is an empty string.
    const std::vector<std::string> views = {"top", "bottom", "front", "back", "left", "right"};
    EXPECT_EQ(orvelt::ClosestMatch("fornt", views), "front");
    EXPECT_EQ(orvelt::ClosestMatch("BOTOM", views), "bottom");
    EXPECT_EQ(orvelt::ClosestMatch("rigth", views), "right");
    EXPECT_EQ(orvelt::ClosestMatch("up", views), "");
    EXPECT_EQ(orvelt::ClosestMatch("x", views), "");
}

// Every number an option takes is read one way: the whole value in decimal,
// with nothing around it. What is refused in one option is refused in all.
TEST(Options, NumbersAreReadOneWay) {
    // Takes the arguments ready cut, as Words would strip the very spaces tested here.
    auto refusal = [](std::vector<std::string> args) {
        try {
            ParseCommandLine(args);
        } catch (const UsageError& e) {
            return std::string(e.what());
        }
        return std::string("(accepted)");
    };
    const std::pair<const char*, const char*> values[] = {
        {"--origin", "1,2,3"}, {"--wcs", "0,0,0,1,0,0,0,1,0,0,0,1"}, {"--angle-tolerance", "0.001"},
        {"--near", "0.05"},    {"--jobs", "4"},                       {"--digits", "2"},
        {"--reader-time", "90s"}, {"--cache-size", "64K"},
    };
    for (const auto& v : values) {
        const std::string value = v.second;
        // The unspoilt value has to pass first, or a refusal below could come from the option
        // itself and prove nothing about the spelling.
        EXPECT_EQ(refusal({"count", "a.step", v.first, value}), "(accepted)") << v.first;
        // The last form puts 0x10 in place of the first character: 4 becomes 0x10, and 90s becomes
        // 0x100s. In a list the leading forms spoil the first number and the trailing space the
        // last.
        for (const std::string& spoilt : {" " + value, value + " ", "+" + value, "0x10" + value.substr(1)})
            EXPECT_NE(refusal({"count", "a.step", v.first, spoilt}), "(accepted)") << v.first << " '" << spoilt << "'";
    }
    // C's strtod reads inf and nan as numbers, and 1e999 overflows a double, which ends near
    // 1.8e308; a parser resting on it has to turn these away itself.
    for (const char* odd : {"inf", "nan", "1e999"})
        EXPECT_NE(refusal({"count", "a.step", "--origin", std::string(odd) + ",0,0"}), "(accepted)") << odd;
}

// Refusals that say what would have been meant or why.
TEST(Options, RefusalsSayWhy) {
    const std::pair<const char*, const char*> cases[] = {
        {"count a.step --units in", "--units must be mm or inch, not 'in' (did you mean inch?)"},
        {"count a.step --cache-size 0", "--cache-size must be above 0 (--no-cache keeps nothing), not '0'"},
        {"count a.step --reader-memory 99999999999999999999", "--reader-memory 99999999999999999999 is beyond any size"},
    };
    // Compared whole, where the longer table of mistakes looks for a part, so a changed word in
    // these three messages fails here.
    for (const auto& c : cases) EXPECT_EQ(Refusal(c.first), c.second) << c.first;
    EXPECT_NE(orvelt::GeneralHelp().find("70 a fault of orvelt"), std::string::npos);
}
