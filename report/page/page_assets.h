// What every 3D page embeds, made into the build from the files of
// report/page/ and third_party/three/ (embed_assets.py).
#ifndef ORVELT_REPORT_PAGE_PAGE_ASSETS_H
#define ORVELT_REPORT_PAGE_PAGE_ASSETS_H

namespace orvelt {

extern const char kThreeVersion[];         // "0.149.0"
extern const char kThreeNotice[];          // its name, version and licence, for a comment beside it
extern const char kThreeDeflatedBase64[];  // build/three.min.js, deflated (zlib) and in base64
extern const char kPageScript[];           // page.js
extern const char kPageStyle[];            // page.css

}  // namespace orvelt

#endif
