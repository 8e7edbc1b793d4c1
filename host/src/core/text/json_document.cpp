/*
 * Parses JSON as a stream of events and builds the value step by step, so a broken limit can stop
 * it midway. readJsonDocument checks size and UTF-8, then runs the library's parser;
 * DocumentEvents passes each event to its ValueBuilder, and a false answer ends the parse.
 * Afterwards the recorded state tells a syntax error from a refusal by the builder, and the value
 * is taken only when there was neither.
 */
#include "text/json_document.hpp"

#include "text/utf8_text.hpp"

#include <utility>

namespace verimora {

namespace {

using nlohmann::json;

// Hands every event of one document to a ValueBuilder and keeps where a parse failed.
class DocumentEvents final : public nlohmann::json_sax<json> {
 public:
  explicit DocumentEvents(int maxDepth) { builder.start(0, maxDepth); }

  bool null() override { return builder.scalar(nullptr); }
  bool boolean(bool value) override { return builder.scalar(value); }
  bool number_integer(number_integer_t value) override { return builder.scalar(value); }
  bool number_unsigned(number_unsigned_t value) override { return builder.scalar(value); }
  bool number_float(number_float_t value, const string_t&) override { return builder.scalar(value); }
  bool string(string_t& value) override { return builder.scalar(std::move(value)); }
  // JSON text has no binary values; the library raises this event only for its binary formats.
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return builder.startContainer(json::object()); }
  bool key(string_t& name) override { return builder.key(std::move(name)); }
  bool end_object() override { return builder.endContainer(); }
  bool start_array(std::size_t) override { return builder.startContainer(json::array()); }
  bool end_array() override { return builder.endContainer(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
    errorByte = position;
    failed = true;
    return false;
  }

  ValueBuilder builder;
  bool failed = false;
  std::size_t errorByte = 0;
};

}  // namespace

void ValueBuilder::start(int baseDepth, int maxDepth) {
  root_ = json();
  open_.clear();
  pendingKey_.clear();
  baseDepth_ = baseDepth;
  maxDepth_ = maxDepth;
  done_ = false;
  tooDeep_ = false;
  fault_.clear();
}

// The returned pointer goes onto open_ when the value is a container. It stays valid while that
// container is open, because additions go only to the innermost one, so a parent array cannot grow
// and move its elements meanwhile.
json* ValueBuilder::place(json value) {
  if (open_.empty()) {
    root_ = std::move(value);
    return &root_;
  }
  json& parent = *open_.back();
  if (parent.is_array()) {
    parent.push_back(std::move(value));
    return &parent.back();
  }
  return &(parent[std::move(pendingKey_)] = std::move(value));
}

bool ValueBuilder::scalar(json value) {
  place(std::move(value));
  if (open_.empty()) done_ = true;
  return true;
}

bool ValueBuilder::startContainer(json container) {
  // Counts the container about to open: with baseDepth_ 0 and maxDepth_ 64, the 64th level passes
  // and the 65th is refused.
  if (baseDepth_ + static_cast<int>(open_.size()) + 1 > maxDepth_) {
    tooDeep_ = true;
    fault_ = "çok fazla iç içe düzey";
    return false;
  }
  open_.push_back(place(std::move(container)));
  return true;
}

bool ValueBuilder::key(std::string name) {
  // Needs an open object. The name is checked before its value arrives, since place would
  // overwrite the earlier member.
  if (open_.back()->contains(name)) {
    fault_ = "\"" + name + "\" adı aynı nesnede birden çok kez geçiyor";
    return false;
  }
  pendingKey_ = std::move(name);
  return true;
}

bool ValueBuilder::endContainer() {
  open_.pop_back();
  if (open_.empty()) done_ = true;
  return true;
}

std::string tooDeepReason(std::string_view what, int maxDepth) {
  return std::string(what) + " çok fazla iç içe düzey içeriyor (en çok " + std::to_string(maxDepth) + ")";
}

std::string tooLargeReason(std::string_view what, const DocumentLimits& limits) {
  return std::string(what) + " çok büyük (en çok " + std::string(limits.maxBytesText) + ")";
}

std::string notUtf8Reason(std::string_view what) { return std::string(what) + " geçerli UTF-8 metin değil"; }

json readJsonDocument(std::string_view text, const DocumentLimits& limits, std::string_view what) {
  const std::string name(what);
  if (text.size() > limits.maxBytes) throw DocumentError(tooLargeReason(what, limits));
  if (!isUtf8(text)) throw DocumentError(notUtf8Reason(what));
  DocumentEvents events(limits.maxDepth);
  json::sax_parse(text, &events);
  // The parser's own result is not used: a builder refusal ends the parse without a parse_error,
  // so failed stays false and the builder's state is checked next.
  if (events.failed) {
    throw DocumentError(name + " okunamadı: geçersiz JSON (" + std::to_string(events.errorByte) + ". bayt)");
  }
  if (events.builder.tooDeep()) throw DocumentError(tooDeepReason(what, limits.maxDepth));
  if (!events.builder.fault().empty()) throw DocumentError(name + " okunamadı: " + events.builder.fault());
  return events.builder.take();
}

}  // namespace verimora
