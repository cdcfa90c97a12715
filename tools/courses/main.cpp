// Build-time generator of the race courses: every page assets/courses/<Name>.json becomes the level
// scene generated/scenes/<scene>.json (the page's "scene", by default Level_<Name>).
//
// Usage: kz_course_generator COURSES_DIR OUTPUT_DIR
#include <string>

#include "../scenegen/SceneData.h"
#include "Course.h"

int main(int argc, char** argv) {
    return KerfuzzTools::SceneData::ExpandPages(argc, argv, "COURSES", KerfuzzTools::Course::Expand, [](const auto& data) {
        return std::to_string(static_cast<int>(data.value("courseLength", 0.0))) + " units";
    });
}
