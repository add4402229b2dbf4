// Looks of what a ring gives that the builder does not draw itself: the spell book, floating
// and glowing in the ring's first child slot like the key and the documents.
#include "piece_sink.h"

namespace levelgen {

namespace ring_looks {

nlohmann::ordered_json At(float x, float y, float z) {
    return nlohmann::ordered_json::array({x, y, z});
}

}  // namespace ring_looks

nlohmann::ordered_json RingLook(const std::string& look, const PieceSink& s) {
    using Json = nlohmann::ordered_json;
    using ring_looks::At;
    if (look == "book") {
        Json parts = Json::array(
            {s.Piece("Cover", "Box", "cloth_red", 0, 0, 0, 0.5f, 0.12f, 0.66f, 0, false, 0.3f),
             s.Piece("Pages", "Box", "cloth", 0.02f, 0, 0, 0.47f, 0.09f, 0.62f, 0, false, 0.5f),
             s.Piece("Clasp", "Box", "gold", 0.25f, 0, 0, 0.04f, 0.06f, 0.12f, 0, false, 1.2f),
             s.Piece("Sigil", "Cylinder", "gold", 0, 0.065f, 0, 0.22f, 0.01f, 0.22f, 0, false, 1.2f)});
        Json book{{"name", "BookVisual"}, {"position", At(0, 1.2f, 0)}, {"children", parts}};
        // Tipped toward the one who comes for it, as on a lectern.
        book["rotation"] = At(-25, 0, 0);
        return book;
    }
    return nullptr;
}

}  // namespace levelgen
