// getaway-bake: the authoring command that bakes the stored path record of patch templates.
// It loads each template, runs PathLineDrawer::SetCPValues() on its control-point group and
// writes Parameterized_CPPositions and fPathLength back into the file, leaving the rest as it
// was. --check verifies instead of writing; --preview draws the paths seen from above.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ContentJson.h"
#include "app/registerComponents.h"
#include "engine/platform/Log.h"
#include "engine/scene/ContentLibrary.h"
#include "game/track/PatchTemplateList.h"
#include "game/track/PathLineDrawer.h"
#include "game/track/PathMath.h"

namespace fs = std::filesystem;
using engine::Vec3;
using tools::Json;

namespace {

// Template rules the track needs of every patch (patch k sits at x = 3000·k).
constexpr float kPatchDistance = 3000.0f;
// Limits on the largest local x along the path: exactly 100 passes, exactly 3100 fails.
constexpr float kMustReachX = 100.0f;
constexpr float kMustStayBelowX = 3100.0f;
// How far a stored value may be from the required one, world units.
constexpr float kTolerance = 0.01f;

const char* const kUsage =
    "usage: getaway-bake [--check] [--preview OUT.svg] [--templates DIR] TEMPLATE.json...\n"
    "  bakes the path record of each patch template into its file;\n"
    "  --check verifies the stored records and the patch rules without writing (exit 1 on a "
    "failure);\n"
    "  --preview draws the control-point curve beside the baked path, seen from above (with\n"
    "  several templates, OUT-<name>.svg each);\n"
    "  --templates names the templates folder when a file does not lie below one.\n";

// An empty path means that the option was not given.
struct Options {
  bool check = false;
  fs::path preview;
  fs::path templatesDir;
  std::vector<fs::path> files;
};

// Where a file sits among the templates: the folder and its resource path.
struct TemplatePlace {
  fs::path templatesDir;
  std::string resourcePath;
};

// For /a/templates/city/p1.json with no folder given, this returns the folder /a/templates and the
// resource path "city/p1": no extension, forward slashes. It works on the path's text alone, so
// links are not resolved.
TemplatePlace placeOf(const fs::path& file, const fs::path& given) {
  const fs::path full = fs::absolute(file).lexically_normal();
  fs::path stem = full.parent_path() / full.stem();
  // A folder named on the command line wins over whatever the file's own path suggests.
  if (!given.empty()) {
    fs::path dir = fs::absolute(given).lexically_normal();
    return {dir, stem.lexically_relative(dir).generic_string()};
  }
  // Climbs from the file towards the root, so the nearest "templates" folder is taken when several
  // are nested. The root has no relative part, which ends the loop.
  for (fs::path dir = full.parent_path(); dir.has_relative_path(); dir = dir.parent_path()) {
    if (dir.filename() == "templates") return {dir, stem.lexically_relative(dir).generic_string()};
  }
  // With no such folder above it, the file's own folder serves as the templates folder.
  return {full.parent_path(), full.stem().string()};
}

// The PathLineDrawer entry of the control-point group: the last direct child whose name
// contains "CheckPoints", as the game picks it.
Json* findRecord(Json& root, std::string& problem) {
  // Overwritten on each match, so the last matching child remains.
  Json* group = nullptr;
  if (root.is_object() && root.contains("children") && root["children"].is_array()) {
    for (Json& child : root["children"]) {
      if (child.is_object() && child.contains("name") && child["name"].is_string() &&
          child["name"].get<std::string>().find("CheckPoints") != std::string::npos)
        group = &child;
    }
  }
  if (!group) {
    problem = "no direct child whose name contains \"CheckPoints\"";
    return nullptr;
  }
  if (group->contains("components") && (*group)["components"].is_array()) {
    // The result points into root, so it holds only while root lives and these arrays are not
    // resized.
    for (Json& c : (*group)["components"])
      if (c.is_object() && c.value("type", "") == "PathLineDrawer") return &c;
  }
  // The name can be read as text here because only children with a string name were accepted
  // above.
  problem = "\"" + (*group)["name"].get<std::string>() + "\" has no PathLineDrawer";
  return nullptr;
}

// What one bake yields: points and length go into the record, the other two only into the preview
// and the printed summary.
struct Baked {
  std::vector<Vec3> points;
  float length = 0.0f;
  std::vector<Vec3> preview;  // raw control points CP_01..., heights kept
  double milliseconds = 0.0;
};

// Each problem starts its own indented line, so the result is appended straight after a message's
// colon.
std::string joinedProblems(const engine::ContentError& e) {
  std::string out;
  for (const std::string& p : e.problems()) out += "\n    " + p;
  return out;
}

// Loads the template as the game would (its record left out, so that a broken one does not
// stop the bake), at the origin and unrotated, and bakes its control-point group.
bool bake(const Json& root, const TemplatePlace& place, Baked& out, std::string& problem) {
  // Works on a copy, so the caller's document keeps its record. If no record is found the load
  // still goes ahead, and the missing drawer is reported further down.
  Json stripped = root;
  std::string ignored;
  if (Json* record = findRecord(stripped, ignored)) {
    record->erase("Parameterized_CPPositions");
    record->erase("fPathLength");
  }
  // The process id keeps parallel runs apart, and the counter keeps the calls within one run
  // apart.
  static int counter = 0;
  const fs::path temp = fs::temp_directory_path() / ("getaway-bake-" + std::to_string(::getpid()) +
                                                     "-" + std::to_string(counter++) + ".json");
  {
    // readScene takes a file, so the patch is wrapped as the only node of a small scene that names
    // the templates folder.
    Json scene = {{"templates", place.templatesDir.string()}, {"nodes", Json::array({stripped})}};
    // The unnamed stream is closed at the end of this statement, so the text is fully on disk
    // before readScene opens it.
    std::ofstream(temp) << scene.dump();
  }
  engine::ContentLibrary library(place.templatesDir);
  std::unique_ptr<engine::LoadedScene> loaded;
  try {
    loaded = std::make_unique<engine::LoadedScene>(library.readScene(temp));
  } catch (const engine::ContentError& e) {
    // Removed here as well as after a successful load, so a template that does not load leaves no
    // temporary file behind.
    fs::remove(temp);
    problem = "does not load:" + joinedProblems(e);
    return false;
  }
  fs::remove(temp);
  engine::SceneNode& patch = *loaded->roots.at(0);
  patch.setLocalPosition({0, 0, 0});
  patch.setLocalRotation(engine::Quat::identity());
  engine::SceneNode* group = game::findCheckPointsGroup(patch);
  auto* drawer = group ? group->getComponent<game::PathLineDrawer>() : nullptr;
  if (!drawer) {
    problem = "has no control-point group with a PathLineDrawer";
    return false;
  }
  // The group's children are its control points. Fewer than two give no curve, so this is tested
  // before SetCPValues runs.
  if (group->childCount() < 2) {
    problem = "\"" + group->name() + "\" has " + std::to_string(group->childCount()) +
              " control points; the bake needs at least 2";
    return false;
  }
  // Times the bake alone, without loading the template.
  const auto begin = std::chrono::steady_clock::now();
  drawer->SetCPValues();
  out.milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  // Copies the results out, because the loaded scene goes away when this function returns.
  out.points.assign(drawer->Parameterized_CPPositions.begin(),
                    drawer->Parameterized_CPPositions.end());
  out.length = drawer->fPathLength;
  out.preview = drawer->previewPoints();
  return true;
}

// The record as the file stores it; absent fields are the never-baked defaults.
struct StoredRecord {
  // A template that was never baked therefore has the right number of points and a positive
  // length. It fails the joining test in checkTemplate instead: all its points coincide, so its
  // ends are 0 apart along x and not 3000.
  std::vector<Vec3> points = std::vector<Vec3>(game::path::kBakedPoints);
  float length = 3000.0f;
  bool readable = true;
};

StoredRecord storedRecord(const Json& record) {
  StoredRecord r;
  if (auto it = record.find("Parameterized_CPPositions"); it != record.end()) {
    // A field that is present replaces the defaults completely, even when it turns out to be
    // malformed.
    r.points.clear();
    if (!it->is_array()) r.readable = false;
    // Anything but an array is swapped for an empty one, so the loop is skipped and only readable
    // records the fault.
    for (const Json& p : it->is_array() ? *it : Json::array()) {
      if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() ||
          !p[2].is_number()) {
        r.readable = false;
        // The points read so far stay in the list, but checkTemplate returns on an unreadable
        // record before it looks at them.
        break;
      }
      r.points.push_back({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
    }
  }
  if (auto it = record.find("fPathLength"); it != record.end()) {
    if (it->is_number())
      r.length = it->get<float>();
    else
      r.readable = false;
  }
  return r;
}

// Streams print six significant digits, so 3000.123 becomes "3000.12". That serves messages and
// the drawing; the values stored in the template go through tools::number, which keeps the exact
// float.
std::string fmt(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Height is left out, as in the view from above.
std::string fmtPoint(Vec3 p) {
  return "(" + fmt(p.x) + ", " + fmt(p.z) + ")";
}

// Every failure of the stored record and of the patch rules, one message each.
std::vector<std::string> checkTemplate(const Json& root, const Json& record,
                                       const TemplatePlace& place) {
  // Failures are gathered so that one run shows them all. Only an unreadable record ends the
  // checks early, since the later ones need its numbers.
  std::vector<std::string> failures;
  engine::ContentLibrary library(place.templatesDir);
  try {
    // Loads the template with its stored record in place, whereas bake() strips the record first.
    // A record that the loader rejects therefore shows up here.
    library.getTemplate(place.resourcePath);
  } catch (const engine::ContentError& e) {
    failures.push_back("does not load as template \"" + place.resourcePath +
                       "\":" + joinedProblems(e));
  }
  const StoredRecord stored = storedRecord(record);
  if (!stored.readable) {
    failures.push_back("the record is not a list of [x, y, z] and a number");
    return failures;
  }
  if (stored.points.size() != static_cast<size_t>(game::path::kBakedPoints))
    failures.push_back("Parameterized_CPPositions holds " + std::to_string(stored.points.size()) +
                       " points; a baked record has 53");
  // Written as a negation so that NaN fails too; a plain "<= 0" would let it through.
  if (!(stored.length > 0.0f))
    failures.push_back("fPathLength is " + fmt(stored.length) + "; it must be above 0");
  // A record of the wrong size is still checked further, as long as it has enough points for
  // Interp.
  if (stored.points.size() >= game::kMinimumPathPoints) {
    // The first and last entries only guide the curve's ends and are not on the path. With 53
    // points the path runs from index 1 to index 51.
    const size_t last = stored.points.size() - 2;
    const Vec3 first = stored.points[1];
    const Vec3 end = stored.points[last];
    // If the first point is at x 0, the last must lie between 2999.99 and 3000.01. Heights are not
    // compared.
    if (std::fabs(end.x - first.x - kPatchDistance) > kTolerance ||
        std::fabs(end.z - first.z) > kTolerance)
      failures.push_back("the last path point " + fmtPoint(end) +
                         " is not 3000 along x from the first " + fmtPoint(first) +
                         " at the same z, so the next patch does not join on");
    // Starts below any real position, so the first sample always replaces it.
    float farthest = -1e30f;
    float farthestAt = 0.0f;
    constexpr int kSamples = 3000;
    // Both ends are included, which makes 3001 samples, roughly one world unit apart on a path
    // about 3000 long.
    for (int i = 0; i <= kSamples; ++i) {
      const float t = static_cast<float>(i) / kSamples;
      const float x = game::path::Interp(stored.points, t).x;
      // Strictly greater, so farthestAt keeps the first parameter at which the largest x is
      // reached.
      if (x > farthest) {
        farthest = x;
        farthestAt = t;
      }
    }
    if (farthest < kMustReachX)
      failures.push_back("the path never reaches local x 100 (it gets to x " + fmt(farthest) +
                         "), so the patch behind is never cleaned up");
    if (farthest >= kMustStayBelowX)
      failures.push_back("the path reaches local x " + fmt(farthest) + " at parameter " +
                         fmt(farthestAt) +
                         "; it must stay below 3100, or the patch it runs into is destroyed");
  }
  // Bakes again from the control points in the same document and compares, which finds a record
  // left stale by an edit. A differing point count needs no message here, as the size test above
  // has already reported it.
  Baked fresh;
  std::string problem;
  if (!bake(root, place, fresh, problem)) {
    failures.push_back("cannot be baked: " + problem);
  } else if (stored.points.size() == fresh.points.size()) {
    // One figure covers length and points: a length off by 0.004 and a point off by 0.02 give
    // 0.02, which is above the tolerance.
    float worst = std::fabs(stored.length - fresh.length);
    for (size_t i = 0; i < fresh.points.size(); ++i)
      worst = std::max(worst, Vec3::distance(stored.points[i], fresh.points[i]));
    if (worst > kTolerance)
      failures.push_back("the record does not match its control points (off by up to " +
                         fmt(worst) + "); bake the template again");
  }
  return failures;
}

// The preview, seen from above: +x to the right, +z up the page. A flat track is stretched
// across so that its curves show; the stretch is written on the drawing.
void writePreview(const fs::path& file, const std::string& title, const std::vector<Vec3>& raw,
                  const std::vector<Vec3>& baked) {
  std::vector<Vec3> rawCurve;
  // Raw control points lack the guide points that Interp needs at both ends, so the generator adds
  // them. With fewer than two points there is no curve to draw; the list is also empty when
  // --check could not bake the template.
  if (raw.size() >= 2) {
    const auto guided = game::path::PathControlPointGenerator(raw);
    for (int i = 0; i <= 1000; ++i) rawCurve.push_back(game::path::Interp(guided, i / 1000.0f));
  } else {
    rawCurve = raw;
  }
  std::vector<Vec3> bakedCurve;
  // The baked list already carries its guide points and goes to Interp as it is.
  for (int i = 0; i <= 1000; ++i) bakedCurve.push_back(game::path::Interp(baked, i / 1000.0f));

  float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
  // The baked guide points are not measured, as they are not drawn; only the curves and the
  // control points set the drawing's extent.
  const std::vector<Vec3>* lists[] = {&rawCurve, &bakedCurve, &raw};
  for (const std::vector<Vec3>* list : lists) {
    for (const Vec3& p : *list) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minZ = std::min(minZ, p.z);
      maxZ = std::max(maxZ, p.z);
    }
  }
  const float width = 1400.0f;
  // The lower limit of 1 avoids dividing by zero when all points share one x.
  const float sx = width / std::max(maxX - minX, 1.0f);
  float sz = sx;
  const float zRange = std::max(maxZ - minZ, 1.0f);
  // For x over 3000 and z over 50, sx is about 0.467 and the track would be only 23 high, so sz
  // becomes 200 / 50 = 4, about 8.6 times sx. A track whose z varies by 1 or less counts as
  // straight and is not stretched.
  if (zRange * sz < 200.0f && maxZ - minZ > 1.0f) sz = 200.0f / zRange;
  const float height = std::max(zRange * sz, 40.0f);
  const float margin = 50.0f;
  auto px = [&](Vec3 p) { return margin + (p.x - minX) * sx; };
  // SVG's y runs down the page, so z is measured from its maximum. The last term centres a nearly
  // straight track within the minimum height of 40.
  auto py = [&](Vec3 p) { return margin + (maxZ - p.z) * sz + (height - zRange * sz) / 2; };
  auto polyline = [&](const std::vector<Vec3>& pts, const char* style) {
    std::string s = "<polyline fill=\"none\" " + std::string(style) + " points=\"";
    for (const Vec3& p : pts) s += fmt(px(p)) + "," + fmt(py(p)) + " ";
    return s + "\"/>\n";
  };

  std::ofstream out(file);
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width + 2 * margin
      << "\" height=\"" << height + 2 * margin + 30 << "\" font-family=\"sans-serif\" "
      << "font-size=\"13\">\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  out << "<text x=\"" << margin << "\" y=\"22\">" << title << ": control-point curve (orange,"
      << " dashed) and baked path (blue, 51 points), seen from above; x " << fmt(minX) << " to "
      << fmt(maxX) << ", z " << fmt(minZ) << " to " << fmt(maxZ);
  if (sz != sx) out << ", z drawn " << fmt(sz / sx) << " times wider";
  out << "</text>\n";
  out << polyline(rawCurve, "stroke=\"#e07000\" stroke-width=\"2\" stroke-dasharray=\"8 5\"");
  out << polyline(bakedCurve, "stroke=\"#1f5fbf\" stroke-width=\"1.5\"");
  // Skips the guide point at each end, so a record of 53 points gets 51 dots.
  for (size_t i = 1; i + 1 < baked.size(); ++i)
    out << "<circle cx=\"" << px(baked[i]) << "\" cy=\"" << py(baked[i])
        << "\" r=\"2.5\" fill=\"#1f5fbf\"/>\n";
  for (size_t i = 0; i < raw.size(); ++i) {
    out << "<circle cx=\"" << px(raw[i]) << "\" cy=\"" << py(raw[i])
        << "\" r=\"5\" fill=\"none\" stroke=\"#e07000\" stroke-width=\"2\"/>\n";
    // Numbered from 1 with two digits: index 0 gives CP_01, index 9 gives CP_10.
    out << "<text x=\"" << px(raw[i]) + 6 << "\" y=\"" << py(raw[i]) - 8 << "\" fill=\"#a04000\">"
        << "CP_" << (i < 9 ? "0" : "") << i + 1 << "</text>\n";
  }
  out << "</svg>\n";
}

// Returns false both for a mistake and for --help; main tells them apart by whether error is
// empty.
bool parse(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--check") {
      o.check = true;
    } else if (a == "--preview" || a == "--templates") {
      // The argument that follows is taken as the path whatever it looks like.
      if (i + 1 >= argc) {
        error = a + " needs a path";
        return false;
      }
      (a == "--preview" ? o.preview : o.templatesDir) = argv[++i];
    } else if (a == "--help" || a == "-h") {
      error = "";
      return false;
    } else if (a.rfind("--", 0) == 0) {
      error = "unknown option " + a;
      return false;
    } else {
      // Only a leading "--" marks an unknown option, so a name with a single dash, other than -h,
      // counts as a template.
      o.files.emplace_back(a);
    }
  }
  if (o.files.empty()) {
    error = "no template named";
    return false;
  }
  return true;
}

}  // namespace

// Exits with 0 when every template is good or help was asked for, 1 when any template failed, and
// 2 for a bad command line. A failing template does not stop the ones after it.
int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!parse(argc, argv, options, error)) {
    if (!error.empty()) std::cerr << "getaway-bake: " << error << "\n";
    std::cerr << kUsage;
    return error.empty() ? 0 : 2;
  }
  // Has to come before any template is loaded, since the loader needs the component types that the
  // files name.
  app::registerGameComponents();
  // The loader's own messages come back through the errors; keep the log for the game.
  engine::Log::setStderrEnabled(false);

  bool allGood = true;
  for (const fs::path& file : options.files) {
    const std::string name = file.string();
    // Only reports and marks the run as failed; the caller decides whether to go on to the next
    // file.
    auto fail = [&](const std::string& message) {
      std::cerr << name << ": " << message << "\n";
      allGood = false;
    };
    // This JSON type keeps keys in their written order, so the fields that are not baked stay
    // where they were.
    Json root;
    {
      // The inner scope closes the input before writeFile replaces the same file.
      std::ifstream in(file);
      if (!in) {
        fail("cannot be read");
        continue;
      }
      try {
        root = Json::parse(in);
      } catch (const std::exception& e) {
        fail(std::string("is not JSON: ") + e.what());
        continue;
      }
    }
    std::string problem;
    // Points into root, so setting the two fields through it changes the document that is written
    // back.
    Json* record = findRecord(root, problem);
    if (!record) {
      fail(problem);
      continue;
    }
    const TemplatePlace place = placeOf(file, options.templatesDir);
    Baked baked;
    if (options.check) {
      const auto failures = checkTemplate(root, *record, place);
      for (const std::string& f : failures) fail(f);
      const StoredRecord stored = storedRecord(*record);
      if (failures.empty())
        std::cout << name << ": ok, " << stored.points.size() << " points, length "
                  << fmt(stored.length) << "\n";
      baked.points = stored.points;
      // Run only for the control points. Its result is ignored because checkTemplate has already
      // reported a failed bake.
      if (!options.preview.empty()) bake(root, place, baked, problem);
      // bake() has put fresh points here; the stored ones go back so that the preview shows what
      // the file really holds.
      baked.points = stored.points;
    } else {
      if (!bake(root, place, baked, problem)) {
        fail(problem);
        continue;
      }
      // Assigning to a key that exists keeps its place in the record, while a missing one is added
      // at the end.
      Json points = Json::array();
      for (const Vec3& p : baked.points) points.push_back(tools::vec3(p));
      (*record)["Parameterized_CPPositions"] = points;
      (*record)["fPathLength"] = tools::number(baked.length);
      if (!tools::writeFile(file, root, problem)) {
        fail(problem);
        continue;
      }
      std::cout << name << ": baked " << baked.points.size() << " points, length "
                << fmt(baked.length) << ", in " << fmt(static_cast<float>(baked.milliseconds))
                << " ms\n";
    }
    if (!options.preview.empty()) {
      fs::path out = options.preview;
      // With --preview out.svg, a.json and b.json give out-a.svg and out-b.svg in the same folder.
      if (options.files.size() > 1)
        out = out.parent_path() /
              (out.stem().string() + "-" + file.stem().string() + out.extension().string());
      // Under --check this also runs for a template that failed, so the drawing can show what is
      // wrong.
      writePreview(out, file.stem().string(), baked.preview, baked.points);
    }
  }
  return allGood ? 0 : 1;
}
