// The limits of an ISO fit class (ISO 286-1 and ISO 286-2): "H7" on a Ø10
// hole allows 10.000 to 10.015 mm. What the table holds: the standard
// tolerance grades IT1 to IT18 and the fundamental deviations D, E, F, G,
// H and JS of holes and d, e, f, g, h and js of shafts, for nominal sizes
// up to 500 mm. Other classes (K, M, N, P and beyond, whose deviations
// depend on the grade too) and larger sizes are not known here.
#ifndef ORVELT_COUNT_ISO_FITS_H
#define ORVELT_COUNT_ISO_FITS_H

#include <string>

namespace orvelt {

// The deviations `fit` ("H7", "g6", "JS9") allows a size of `nominal_mm`
// millimetres, in millimetres: the lower one and the upper one (H7 at 10:
// 0 and +0.015). False for a class or size the table does not hold.
bool FitDeviations(const std::string& fit, double nominal_mm, double* lower_mm, double* upper_mm);

}  // namespace orvelt

#endif
