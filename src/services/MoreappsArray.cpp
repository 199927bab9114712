// The catalogue reader. The answer is outside input: every member is type-checked, and a
// refusal names the member so that a server problem can be found from one log line.
#include "services/MoreappsArray.h"

#include <nlohmann/json.hpp>

namespace services {

namespace {

using nlohmann::json;

struct Member {
  const char* name;
  std::string MoreAppsData::*field;
};

constexpr Member kMembers[] = {
    {"id", &MoreAppsData::id},
    {"appName", &MoreAppsData::appName},
    {"appInfo", &MoreAppsData::appInfo},
    {"appUrl", &MoreAppsData::appUrl},
    {"appIcon", &MoreAppsData::appIcon},
    {"appBanner", &MoreAppsData::appBanner},
    {"createdDate", &MoreAppsData::createdDate},
};

// Reads the answer as a stream of tokens, keeping only the records wanted: no tree of the
// whole answer is built, so a huge "output" costs one pass and the records kept.
class CatalogueReader : public nlohmann::json_sax<json> {
 public:
  CatalogueReader(MoreappsArray& out, size_t limit) : out_(out), limit_(limit) {}

  std::string problem;
  bool sawOutput = false;

  bool null() override { return scalar("null", nullptr); }
  bool boolean(bool) override { return scalar("boolean", nullptr); }
  bool number_integer(number_integer_t) override { return scalar("number", nullptr); }
  bool number_unsigned(number_unsigned_t) override { return scalar("number", nullptr); }
  bool number_float(number_float_t, const string_t&) override { return scalar("number", nullptr); }
  bool string(string_t& v) override { return scalar("string", &v); }
  bool binary(binary_t&) override { return scalar("binary", nullptr); }

  bool start_object(std::size_t) override {
    ++depth_;
    if (depth_ == 2 && outputNext_) return fail("\"output\" should be an array, got object");
    if (depth_ == 3 && inOutput_) {
      inRecord_ = true;
      record_ = MoreAppsData{};
    }
    if (depth_ == 4 && member_) return failMember("object");
    return true;
  }
  bool key(string_t& k) override {
    if (depth_ == 1) {
      outputNext_ = k == "output";
      sawOutput = sawOutput || outputNext_;
    } else if (depth_ == 3 && inRecord_) {
      member_ = nullptr;
      for (const Member& m : kMembers)
        if (k == m.name) member_ = &m;
    }
    return true;
  }
  bool end_object() override {
    if (depth_ == 3 && inRecord_) {
      inRecord_ = false;
      if (out_.output.size() < limit_)
        out_.output.push_back(std::move(record_));
      else
        ++out_.droppedRecords;
      ++index_;
    }
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    ++depth_;
    if (depth_ == 1) return fail("expected a JSON object, got array");
    if (depth_ == 2 && outputNext_) {
      // A later "output" replaces an earlier one, as a JSON object's last member wins.
      outputNext_ = false;
      inOutput_ = true;
      index_ = 0;
      out_.output.clear();
      out_.droppedRecords = 0;
    }
    if (depth_ == 3 && inOutput_) return fail(where() + " should be an object, got array");
    if (depth_ == 4 && member_) return failMember("array");
    return true;
  }
  bool end_array() override {
    if (depth_ == 2) inOutput_ = false;
    --depth_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    if (problem.empty()) problem = "not JSON";
    return false;
  }

 private:
  bool fail(std::string why) {
    problem = std::move(why);
    return false;
  }
  bool failMember(const char* type) {
    return fail(where() + "." + member_->name + " should be a string, got " + type);
  }
  std::string where() const { return "output[" + std::to_string(index_) + "]"; }

  bool scalar(const char* type, std::string* text) {
    if (depth_ == 0) return fail(std::string("expected a JSON object, got ") + type);
    if (depth_ == 1 && outputNext_)
      return fail(std::string("\"output\" should be an array, got ") + type);
    if (depth_ == 2 && inOutput_) return fail(where() + " should be an object, got " + type);
    if (depth_ == 3 && member_) {
      if (text)
        record_.*member_->field = std::move(*text);
      else if (std::string_view(type) != "null")
        return failMember(type);
      member_ = nullptr;
    }
    return true;
  }

  MoreappsArray& out_;
  size_t limit_;
  int depth_ = 0;
  bool outputNext_ = false;  // the next value is the top object's "output"
  bool inOutput_ = false;
  bool inRecord_ = false;
  size_t index_ = 0;
  const Member* member_ = nullptr;  // the record member whose value comes next, if known
  MoreAppsData record_;
};

}  // namespace

bool MoreappsArray::parse(std::string_view text, MoreappsArray& out, std::string& problem,
                          size_t recordLimit) {
  if (onParse) onParse();
  MoreappsArray read;
  CatalogueReader reader(read, recordLimit);
  const bool ok = json::sax_parse(text.begin(), text.end(), &reader);
  if (!ok || !reader.problem.empty()) {
    problem = reader.problem.empty() ? "not JSON" : reader.problem;
    return false;
  }
  if (!reader.sawOutput) {
    problem = "no \"output\" member";
    return false;
  }
  out = std::move(read);
  return true;
}

std::string MoreappsArray::check(std::string_view text) {
  MoreappsArray ignored;
  std::string problem;
  // Nothing is kept: only the shape is checked.
  return parse(text, ignored, problem, 0) ? std::string() : problem;
}

}  // namespace services
