// The standard sizes a drilled hole is made to: screw threads, their tap
// drills, clearance holes, the counterbores and countersinks of screw heads,
// and the drill series. Plain data, every length in millimetres (inch sizes
// converted exactly, 25.4 mm to the inch), each table naming the standard it
// follows in table.cpp.
#ifndef ORVELT_STANDARDS_TABLE_H
#define ORVELT_STANDARDS_TABLE_H

#include <string>
#include <vector>

namespace orvelt::standards {

enum class System { Metric, Inch };

// ISO 68-1 (and ASME B1.1, which shares it): the basic profile's internal
// minor diameter D1 = D - 2 * 5/8 * H, with H = sqrt(3)/2 * P.
constexpr double kMinorPerPitch = 1.0825317547305480;

// A screw thread: its designation, the screw size it belongs to and its
// major diameter and pitch.
struct Thread {
    System system;
    std::string screw;        // "M6", "1/4", "#10"
    std::string designation;  // "M6×1", "1/4-20 UNC", "#10-32 UNF"
    const char* series;       // "coarse", "fine", "UNC", "UNF", "UNEF"
    double major;             // D
    double pitch;             // P (25.4 / threads per inch)
    double tap_drill;         // the customary tap drill, 0 where none is tabulated
    std::string tap_drill_name;  // the inch drill's own name ("#7", "F", "27/64"), empty for metric
    double minor() const { return major - kMinorPerPitch * pitch; }
};

// The clearance holes of one screw size, tightest first.
struct Clearance {
    System system;
    std::string screw;
    const char* standard;  // "ISO 273", "ASME B18.2.8"
    struct Fit {
        const char* name;  // "fine", "medium", "coarse"; "close", "normal"
        double diameter;
    };
    std::vector<Fit> fits;
};

// A socket-head cap screw's head and the counterbore made for it.
struct SocketHead {
    System system;
    std::string screw;
    const char* standard;  // "ISO 4762", "ASME B18.3"
    double head_diameter;
    double head_height;
};

// A countersunk (flat) head screw: its head's theoretical sharp diameter and
// included angle.
struct FlatHead {
    System system;
    std::string screw;
    const char* standard;  // "ISO 10642", "ASME B18.3"
    double head_diameter;
    double angle;
};

// A twist drill of one of the series a shop keeps.
struct Drill {
    enum class Series { Number, Letter, Fraction, Metric } series;
    std::string name;  // "#3", "F", "9/32", "6.6 mm"
    double diameter;
};

const std::vector<Thread>& Threads();
const std::vector<Clearance>& Clearances();
const std::vector<SocketHead>& SocketHeads();
const std::vector<FlatHead>& FlatHeads();
const std::vector<Drill>& Drills();

}  // namespace orvelt::standards

#endif
