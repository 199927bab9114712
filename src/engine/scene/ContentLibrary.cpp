// The content loader: JSON scene and template files into detached node trees. It checks the
// whole file before anything is handed to a scene and lists every problem it finds, each
// with the file and the JSON path (as a JSON pointer: /nodes/0/components/1/fSpeed).
#include "engine/scene/ContentLibrary.h"

#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/platform/FileText.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ContentJson.h"
#include "engine/scene/FieldReadContext.h"
#include "engine/scene/JsonRef.h"
#include "engine/scene/PackedValue.h"

namespace engine {

using nlohmann::json;

namespace {

// Turns a content file into nodes in stages: read the text or its packed form, walk the value
// while building nodes and components, then resolve the node paths that fields named, which has to
// wait until the whole tree stands. Problems are collected along the way instead of stopping the
// walk, and a single one refuses the result: readScene throws, loadTemplate returns null. Nodes
// that name a template call back into loadTemplate, which keeps finished templates by path and
// tracks those still being built, so a template that contains itself is caught.
std::string joinProblems(const std::vector<std::string>& problems) {
  std::string out;
  for (const std::string& p : problems) {
    if (!out.empty()) out += '\n';
    out += p;
  }
  return out;
}

const char* jsonTypeName(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "integer";
    case json::value_t::number_float:
      return "number";
    case json::value_t::string:
      return "string";
    case json::value_t::array:
      return "array";
    case json::value_t::object:
      return "object";
    default:
      return "value";
  }
}

const char* typeNameOf(const JsonRef& v) {
  return jsonTypeName(v.json());
}

const char* typeNameOf(const PackedValue& v) {
  switch (v.kind()) {
    case PackedValue::Kind::Null:
      return "null";
    case PackedValue::Kind::Boolean:
      return "boolean";
    case PackedValue::Kind::Integer:
    case PackedValue::Kind::Unsigned:
      return "integer";
    case PackedValue::Kind::Float:
      return "number";
    case PackedValue::Kind::String:
      return "string";
    case PackedValue::Kind::Array:
      return "array";
    case PackedValue::Kind::Object:
      return "object";
  }
  return "value";
}

bool readFieldValue(const FieldCodec& codec, const JsonRef& v, void* field, FieldReadContext& ctx) {
  return codec.read(v.json(), field, ctx);
}

// Codecs that read JSON values only get the value made into one: the few custom field types
// (models, sounds, patch lists) hold small values.
bool readFieldValue(const FieldCodec& codec, const PackedValue& v, void* field,
                    FieldReadContext& ctx) {
  // A codec without readPacked goes through a temporary JSON value, so both forms of a file end in
  // the same read function.
  if (codec.readPacked) return codec.readPacked(v, field, ctx);
  json value;
  v.toJson(value);
  return codec.read(value, field, ctx);
}

// A resource path names a file below the templates folder and nothing else.
bool isResourcePath(std::string_view p) {
  // A slash at either end is refused here, one in the middle by the empty segment it leaves:
  // "cars//van" splits into "cars", "" and "van" and fails at the second.
  if (p.empty() || p.front() == '/' || p.back() == '/') return false;
  size_t start = 0;
  while (start <= p.size()) {
    size_t slash = p.find('/', start);
    std::string_view seg =
        p.substr(start, slash == std::string_view::npos ? p.npos : slash - start);
    // Refusing ".." keeps the path from climbing out of the templates folder once loadTemplate
    // joins it on.
    if (seg.empty() || seg == "." || seg == "..") return false;
    for (char c : seg) {
      // Backslash and colon are not in the set, so a Windows separator or drive letter cannot pass
      // inside a segment.
      bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '_' || c == '-' || c == '.' || c == ' ';
      if (!ok) return false;
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

}  // namespace

// The base class is constructed before the member, so joinProblems reads the list before it is
// moved into problems_.
ContentError::ContentError(std::vector<std::string> problems)
    : std::runtime_error(joinProblems(problems)), problems_(std::move(problems)) {}

LoadedScene::LoadedScene() = default;
LoadedScene::LoadedScene(LoadedScene&&) noexcept = default;
LoadedScene::~LoadedScene() = default;

void FieldReadContext::problem(std::string_view message) {
  problemAt(jsonPath_, message);
}

// An empty path means the file's top value and is written as "/", giving for example "city.json:
// /: expected a node object, got array".
void FieldReadContext::problemAt(std::string_view jsonPath, std::string_view message) {
  problems_.push_back(file_ + ": " + std::string(jsonPath.empty() ? "/" : jsonPath) + ": " +
                      std::string(message));
}

const Template* FieldReadContext::resolveTemplate(std::string_view resourcePath) {
  const Template* t = library_.loadTemplate(resourcePath, problems_, file_ + ": " + jsonPath_);
  // loadTemplate has already listed the exact reason. buildComponent asks consumeReported before
  // it adds its general "expected ..." message, so one fault is not told twice.
  if (!t) reported_ = true;
  return t;
}

// Only notes the request, since the path may name a node that is not built yet. The slot is
// written later by resolveNodes, so the field it points to must stay at its address until then.
void FieldReadContext::deferNode(SceneNode** slot, std::string path) {
  pending_.push_back(PendingNode{slot, std::move(path), owner_, nullptr, "", jsonPath_});
}

// Like deferNode, but the found node goes to `assign`, whose false answer means the node lacks
// what `wanted` names; that text is used only in the message.
void FieldReadContext::deferComponent(std::string path, std::function<bool(SceneNode*)> assign,
                                      std::string wanted) {
  pending_.push_back(PendingNode{nullptr, std::move(path), owner_, std::move(assign),
                                 std::move(wanted), jsonPath_});
}

void FieldReadContext::resolveNodes(const std::vector<SceneNode*>& tops) {
  for (const PendingNode& p : pending_) {
    SceneNode* hit = nullptr;
    // A leading slash starts at the top nodes: "/Level/Door" looks for "Door" below a top named
    // "Level". When several tops share the name, the search goes on until one of them has the rest
    // of the path. Any other path starts at the node that owns the field.
    if (!p.path.empty() && p.path.front() == '/') {
      std::string_view rest(p.path);
      rest.remove_prefix(1);
      size_t slash = rest.find('/');
      std::string_view head = rest.substr(0, slash);
      std::string_view tail =
          slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
      for (SceneNode* top : tops)
        if (top->name() == head && (hit = top->find(tail))) break;
    } else if (p.owner) {
      hit = p.owner->find(p.path);
    }
    if (!hit) {
      problemAt(p.jsonPath, "node path \"" + p.path + "\" resolves to nothing");
    } else if (p.assign && !p.assign(hit)) {
      problemAt(p.jsonPath, "node \"" + p.path + "\" has no " + p.wanted);
    }
    // Written on a miss too, so an unresolved slot ends up null.
    if (p.slot) *p.slot = hit;
  }
  pending_.clear();
}

// Builds node trees from a content file's value, a parsed text (JsonRef) or its packed bytes
// (PackedValue), reporting into the context: one walk for both, so both say the same about the
// same content. The JSON path of the value being read grows and shrinks in one string as the
// walk goes down and up the tree: a patch template has thousands of nodes, and the path is only
// ever read when something is wrong.
class ContentLoader {
 public:
  ContentLoader(ContentLibrary& library, const ComponentRegistry& registry, FieldReadContext& ctx)
      : library_(library), registry_(registry), ctx_(ctx) {}

  // The node at JSON path `at` of the file ("" for the file's top).
  template <class V>
  std::unique_ptr<SceneNode> buildNode(const V& j, std::string_view at) {
    // Sets the path afresh for the whole walk; child nodes go through buildNodeHere instead, which
    // extends the path it finds.
    path_.assign(at);
    return buildNodeHere(j);
  }

  // A scene file's top object into `scene`.
  template <class V>
  void readSceneTop(const V& j, const std::filesystem::path& file, LoadedScene& scene) {
    j.forEachMember([&](std::string_view key, const V&) {
      if (key != "nodes" && key != "settings" && key != "templates")
        ctx_.problemAt("/" + std::string(key), "unknown scene key \"" + std::string(key) + "\"");
    });
    // Has to come before the nodes are read, because building them loads templates from this
    // folder. A relative path counts from the scene file's own folder: "../templates" in
    // scenes/city.json means scenes/../templates.
    if (const V t = j.find("templates")) {
      if (!t.isString())
        ctx_.problemAt("/templates", "expected a folder path (string)");
      else
        library_.setTemplatesDir(file.parent_path() / std::string(t.text()));
    }
    if (const V s = j.find("settings")) {
      if (!s.isObject()) {
        ctx_.problemAt("/settings", "expected an object");
      } else {
        scene.settings = std::make_unique<json>();
        s.toJson(*scene.settings);
      }
    }
    const V nodes = j.find("nodes");
    // Unlike "templates" and "settings", "nodes" is required, though an empty array is accepted.
    if (!nodes || !nodes.isArray()) {
      ctx_.problemAt("/nodes", "expected an array of nodes");
      return;
    }
    scene.roots.reserve(nodes.size());
    nodes.forEachElement([&](size_t i, const V& n) {
      if (auto node = buildNode(n, "/nodes/" + std::to_string(i)))
        scene.roots.push_back(std::move(node));
    });
  }

 private:
  // Appends "/<key>" or "/<index>" to the path for as long as it lives.
  class Below {
   public:
    // The old length is taken before the append, and the destructor cuts back to it: "/nodes/0" (8
    // characters) becomes "/nodes/0/name" and then 8 again. Objects of this class must therefore
    // end in the reverse order of their making, as nested scopes do.
    Below(std::string& path, std::string_view key) : path_(path), size_(path.size()) {
      path_ += '/';
      path_ += key;
    }
    Below(std::string& path, size_t index) : path_(path), size_(path.size()) {
      // The largest 64-bit index has 20 digits, so to_chars cannot run out of room and its error
      // code needs no look.
      char digits[24];
      const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
      path_ += '/';
      path_.append(digits, end);
    }
    ~Below() { path_.resize(size_); }
    Below(const Below&) = delete;
    Below& operator=(const Below&) = delete;

   private:
    std::string& path_;
    size_t size_;
  };

  // The keys a node object may have, each read from its own slot.
  enum NodeKey {
    kName,
    kTemplate,
    kActive,
    kLayer,
    kPosition,
    kEuler,
    kScale,
    kKeepAcrossLoads,
    kComponents,
    kChildren,
    kNodeKeyCount
  };
  // The position in kKeys is returned as the NodeKey, so both lists must keep the same order:
  // "layer" is at 3, which is kLayer. A new key needs an entry in each.
  static int nodeKeyIndex(std::string_view key) {
    static constexpr std::string_view kKeys[kNodeKeyCount] = {
        "name",  "template", "active",          "layer",      "position",
        "euler", "scale",    "keepAcrossLoads", "components", "children"};
    for (int k = 0; k < kNodeKeyCount; ++k)
      if (key == kKeys[k]) return k;
    return -1;
  }

  void problemHere(std::string_view message) { ctx_.problemAt(path_, message); }

  // The slots are handled in a fixed order, whatever the order in the file: the template first,
  // because its clone is what the other keys then change, and the children last. Components and
  // children named here are added to those the clone brought along. Null comes back only for a
  // value that is not an object, already reported, and callers leave that node out.
  template <class V>
  std::unique_ptr<SceneNode> buildNodeHere(const V& j) {
    if (!j.isObject()) {
      problemHere(std::string("expected a node object, got ") + typeNameOf(j));
      return nullptr;
    }
    // One walk over the members: a packed object is read in order, and a node's children
    // would otherwise be stepped over once for every key after them.
    V slot[kNodeKeyCount]{};
    j.forEachMember([&](std::string_view key, const V& value) {
      if (const int k = nodeKeyIndex(key); k >= 0) {
        slot[k] = value;
        return;
      }
      Below at(path_, key);
      problemHere("unknown node key \"" + std::string(key) + "\"");
    });

    std::unique_ptr<SceneNode> node;
    if (const V& t = slot[kTemplate]) {
      Below at(path_, "template");
      if (!t.isString()) {
        problemHere("expected template path (string)");
      } else if (const Template* tmpl =
                     library_.loadTemplate(t.text(), problems(), ctx_.file() + ": " + path_)) {
        node = cloneTree(tmpl->root());
      }
      // An unusable template is replaced by an empty node so that the rest of this node is still
      // checked. The problem already listed keeps the finished tree from being handed out.
      if (!node) node = std::make_unique<SceneNode>("");
    }

    const V& name = slot[kName];
    // With a template the name may be left out and the clone keeps its own; without one it is
    // required. A name that is present but empty or not a string is reported in both cases.
    if (name && name.isString() && !name.text().empty()) {
      if (node)
        node->setName(std::string(name.text()));
      else
        node = std::make_unique<SceneNode>(std::string(name.text()));
    } else if (name || !node) {
      Below at(path_, "name");
      problemHere("expected a non-empty name (string)");
      if (!node) node = std::make_unique<SceneNode>("");
    }

    readFlag(slot[kActive], "active", [&](bool v) { node->setActive(v); });
    readFlag(slot[kKeepAcrossLoads], "keepAcrossLoads",
             [&](bool v) { node->setKeepAcrossLoads(v); });
    if (const V& l = slot[kLayer]) {
      // The range is tested before the cast to int, so a huge number such as 4294967296 is refused
      // instead of being cut down to a valid layer.
      if (!l.isNumberInteger() || l.integer() < 0 || l.integer() > 31) {
        Below at(path_, "layer");
        problemHere("expected an integer layer from 0 to 31");
      } else {
        node->setLayer(static_cast<int>(l.integer()));
      }
    }
    readVec(slot[kPosition], "position", [&](Vec3 v) { node->setLocalPosition(v); });
    readVec(slot[kEuler], "euler", [&](Vec3 v) { node->setLocalEulerAngles(v); });
    readVec(slot[kScale], "scale", [&](Vec3 v) { node->setLocalScale(v); });

    if (const V& cs = slot[kComponents]) {
      Below at(path_, "components");
      if (!cs.isArray()) {
        problemHere("expected an array of components");
      } else {
        cs.forEachElement([&](size_t i, const V& c) {
          Below element(path_, i);
          buildComponent(c, *node);
        });
      }
    }
    if (const V& ch = slot[kChildren]) {
      Below at(path_, "children");
      if (!ch.isArray()) {
        problemHere("expected an array of nodes");
      } else {
        ch.forEachElement([&](size_t i, const V& c) {
          Below element(path_, i);
          if (auto child = buildNodeHere(c)) node->addChild(std::move(child));
        });
      }
    }
    return node;
  }

  std::vector<std::string>& problems() { return problems_; }

  // An absent key never calls `set`, so a node made from a template keeps the template's flag;
  // readVec does the same.
  template <class V, class Fn>
  void readFlag(const V& v, const char* key, Fn&& set) {
    if (!v) return;
    if (!v.isBoolean()) {
      Below at(path_, key);
      problemHere("expected boolean");
    } else {
      set(v.boolean());
    }
  }

  template <class V, class Fn>
  void readVec(const V& v, const char* key, Fn&& set) {
    if (!v) return;
    Vec3 value;
    Below at(path_, key);
    // Hands the codec the path for its own messages. There is no owner node, as a vector holds no
    // node path to resolve.
    ctx_.setField(path_, nullptr);
    if (!readFieldValue(FieldCodecFor<Vec3>::get(), v, &value, ctx_))
      problemHere("expected [x, y, z]");
    else
      set(value);
  }

  template <class V>
  void buildComponent(const V& j, SceneNode& node) {
    if (!j.isObject()) {
      problemHere(std::string("expected a component object, got ") + typeNameOf(j));
      return;
    }
    // "type" may stand anywhere in the object, so it is looked up first and skipped in the walk
    // below: the other keys mean nothing until the type is known.
    const V t = j.find("type");
    if (!t || !t.isString()) {
      Below at(path_, "type");
      problemHere("expected the component type name (string)");
      return;
    }
    const std::string_view typeName = t.text();
    const ComponentType* type = registry_.find(typeName);
    if (!type) {
      Below at(path_, "type");
      problemHere("unknown component type \"" + std::string(typeName) + "\"");
      return;
    }
    // Fields the content does not name keep the values the new component starts with.
    std::unique_ptr<Component> c = type->create();
    j.forEachMember([&](std::string_view key, const V& value) {
      if (key == "type") return;
      Below at(path_, key);
      // The component has no node yet, so setEnabled counts the change on the detached counters
      // and not on a scene's. An onEnabledChanged override runs here as well and must not use
      // node().
      if (key == "enabled") {
        if (!value.isBoolean())
          problemHere("expected boolean");
        else
          c->setEnabled(value.boolean());
        return;
      }
      const FieldInfo* f = type->findField(key);
      if (!f) {
        problemHere("unknown field \"" + std::string(key) + "\" of " + type->name());
        return;
      }
      // This node becomes the start for relative node paths the field defers. The field's address
      // outlasts the walk, because attachComponent below is given the pointer and the component
      // itself does not move.
      ctx_.setField(path_, &node);
      if (!readFieldValue(*f->codec, value, f->address(*c), ctx_) && !ctx_.consumeReported())
        problemHere(std::string("expected ") + f->codec->typeName + ", got " + typeNameOf(value));
      // After a successful read the condition above never gets to consumeReported. Calling it here
      // keeps a report made on the way from silencing the message of the next field.
      ctx_.consumeReported();
    });
    node.attachComponent(std::move(c));
  }

  ContentLibrary& library_;
  const ComponentRegistry& registry_;
  FieldReadContext& ctx_;
  // Takes what loadTemplate reports for "template" keys. It is apart from the context's list, so
  // readScene and loadTemplate must append it after the walk; otherwise a failed template would go
  // unnoticed and its empty replacement would be accepted.
  std::vector<std::string> problems_;
  std::string path_;  // the JSON path of the value being read

 public:
  // Problems found while loading templates named by this file.
  std::vector<std::string>& templateProblems() { return problems_; }
};

// A content file as read: its packed bytes with a view of their top value when they were made
// from the file's present text, else the value parsed from the text.
struct ContentLibrary::FileContent {
  // `top` and `index` view these bytes, so the string must not change or move once
  // openPackedContent has succeeded.
  std::string packed;
  PackedValue::Index index;
  PackedValue top;
  json value;

  // Calls fn with the value's view, whichever form was read.
  template <class Fn>
  decltype(auto) visit(Fn&& fn) const {
    // `top` tests true only after a packed form was accepted. `fn` is compiled for both kinds of
    // view and its results must share one type.
    return top ? fn(top) : fn(JsonRef(value));
  }
};

ContentLibrary::ContentLibrary(std::filesystem::path templatesDir,
                               const ComponentRegistry* registry)
    : templatesDir_(std::move(templatesDir)),
      assetsDir_(templatesDir_.parent_path()),
      registry_(registry ? registry : &ComponentRegistry::global()) {
  // Starts with the default folders; a later setPackedContent call replaces them.
  setPackedContent(defaultAssetsDir(), defaultPackedContentDir());
}

void ContentLibrary::setPackedContent(std::filesystem::path sourceDir,
                                      std::filesystem::path packedDir) {
  std::error_code ec;
  // An empty packedDir_ means that packed forms are not used. That is also the outcome when either
  // path cannot be made absolute.
  packedDir_.clear();
  if (packedDir.empty()) return;
  packedSource_ = std::filesystem::absolute(sourceDir, ec).lexically_normal();
  if (!ec) packedDir_ = std::filesystem::absolute(packedDir, ec).lexically_normal();
  if (ec) packedDir_.clear();
}

bool ContentLibrary::readContentFile(const std::filesystem::path& file, FileContent& out,
                                     std::vector<std::string>& problems) const {
  std::string text, problem;
  // The text is needed even when a packed form exists, since its length and hash decide whether
  // that form still fits. What a packed form saves is the parsing.
  if (!readTextFile(file, text, problem)) {
    problems.push_back(file.string() + ": " + problem);
    return false;
  }
  if (!packedDir_.empty()) {
    std::error_code ec;
    // Both sides are absolute and normalized, so comparing names is enough. With source
    // /game/assets, the file /game/assets/scenes/city.json gives "scenes/city.json" and the packed
    // file scenes/city.json.pack; /tmp/x.json gives "../../tmp/x.json" and is read as text only.
    const std::filesystem::path rel =
        std::filesystem::absolute(file, ec).lexically_normal().lexically_relative(packedSource_);
    if (!ec && !rel.empty() && *rel.begin() != "..") {
      std::filesystem::path packedFile = packedDir_ / rel;
      packedFile += ".pack";
      std::string ignored;
      // A missing, stale or damaged packed form is no fault: the text is read instead.
      if (readTextFile(packedFile, out.packed, ignored) &&
          openPackedContent(out.packed, text, out.index, out.top))
        return true;
      // A refused form leaves `top` unset, so visit will use the value parsed below.
      out.packed.clear();
    }
  }
  if (!parseContentJson(text, out.value, problem)) {
    problems.push_back(file.string() + ": " + problem);
    return false;
  }
  return true;
}

ContentLibrary::~ContentLibrary() = default;

// Destroys the templates loaded so far: references from getTemplate and pointers from loadTemplate
// must not be used after this call. It is also reached through readScene when the scene has a
// "templates" key.
void ContentLibrary::setTemplatesDir(std::filesystem::path dir) {
  templatesDir_ = std::move(dir);
  templates_.clear();
}

LoadedScene ContentLibrary::readScene(const std::filesystem::path& file) {
  std::vector<std::string> problems;
  FileContent content;
  if (!readContentFile(file, content, problems)) throw ContentError(std::move(problems));
  LoadedScene scene;
  FieldReadContext ctx(*this, file.string(), problems);
  ContentLoader loader(*this, *registry_, ctx);
  const bool isObject = content.visit([&](const auto& j) {
    if (!j.isObject()) {
      ctx.problemAt("/", std::string("expected a scene object, got ") + typeNameOf(j));
      return false;
    }
    loader.readSceneTop(j, file, scene);
    return true;
  });
  // Without an object there is nothing further to check, so the one problem is thrown at once.
  if (!isObject) throw ContentError(std::move(problems));
  for (auto& p : loader.templateProblems()) problems.push_back(std::move(p));
  std::vector<SceneNode*> tops;
  for (auto& r : scene.roots) tops.push_back(r.get());
  // Runs after all roots are built, so a field in the first root can name a node in the last.
  ctx.resolveNodes(tops);
  if (!problems.empty()) throw ContentError(std::move(problems));
  return scene;
}

const Template& ContentLibrary::getTemplate(std::string_view resourcePath) {
  std::vector<std::string> problems;
  const Template* t = loadTemplate(resourcePath, problems, "template request");
  if (!t) throw ContentError(std::move(problems));
  return *t;
}

const Template* ContentLibrary::loadTemplate(std::string_view resourcePath,
                                             std::vector<std::string>& problems,
                                             const std::string& where) {
  // Only successful loads are kept. A template that failed is read again at the next request and
  // reports its problems again, each time under the new `where`.
  if (auto it = templates_.find(resourcePath); it != templates_.end()) return it->second.get();
  std::string rp(resourcePath);
  if (!isResourcePath(rp)) {
    problems.push_back(
        where + ": \"" + rp +
        "\" is not a template path (names below the templates folder, separated by /)");
    return nullptr;
  }
  // Holds the templates being built further up the call chain. If A contains B and B contains A,
  // the second request for A finds it here and fails; without this the two would load each other
  // without end.
  if (loading_.count(rp)) {
    problems.push_back(where + ": template \"" + rp + "\" contains itself");
    return nullptr;
  }
  std::filesystem::path file = templatesDir_ / (rp + ".json");
  if (!std::filesystem::exists(file)) {
    problems.push_back(where + ": template \"" + rp + "\" not found (looked for " + file.string() +
                       ")");
    return nullptr;
  }
  // Collected separately so that they can follow a heading line that says who asked for the
  // template.
  std::vector<std::string> own;
  FileContent content;
  if (!readContentFile(file, content, own)) {
    problems.push_back(where + ": template \"" + rp + "\" has problems:");
    problems.insert(problems.end(), own.begin(), own.end());
    return nullptr;
  }
  loading_.insert(rp);
  FieldReadContext ctx(*this, file.string(), own);
  ContentLoader loader(*this, *registry_, ctx);
  std::unique_ptr<SceneNode> root =
      content.visit([&](const auto& j) { return loader.buildNode(j, ""); });
  for (auto& p : loader.templateProblems()) own.push_back(std::move(p));
  // The template's root is the only top node, so a path with a leading slash has to begin with the
  // root's name and cannot reach into the scene that uses the template.
  if (root) ctx.resolveNodes({root.get()});
  // Taken out on failure too; otherwise the next request would be told that the template contains
  // itself.
  loading_.erase(rp);
  if (!own.empty() || !root) {
    problems.push_back(where + ": template \"" + rp + "\" has problems:");
    problems.insert(problems.end(), own.begin(), own.end());
    return nullptr;
  }
  // The map holds the template by pointer, so `raw` stays valid while further templates are added.
  auto t = std::make_unique<Template>(rp, file, std::move(root));
  const Template* raw = t.get();
  templates_.emplace(rp, std::move(t));
  return raw;
}

std::filesystem::path defaultPackedContentDir() {
  // A variable that is set but empty counts here: it gives an empty folder, which setPackedContent
  // takes as no packed forms. defaultAssetsDir below ignores an empty variable instead.
  if (const char* env = std::getenv("GETAWAY_PACKED_CONTENT")) return env;
#ifdef GETAWAY_PACKED_CONTENT_DIR
  return GETAWAY_PACKED_CONTENT_DIR;
#else
  return {};
#endif
}

std::filesystem::path defaultAssetsDir() {
  if (const char* env = std::getenv("GETAWAY_ASSETS"); env && *env) return env;
#ifdef GETAWAY_SOURCE_DIR
  return std::filesystem::path(GETAWAY_SOURCE_DIR) / "assets";
#else
  // Relative, so it depends on the working directory of the process.
  return "assets";
#endif
}

}  // namespace engine
