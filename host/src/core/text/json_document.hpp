#pragma once

// Reading JSON that comes from outside the program (bridge messages, backup files, kept values) with
// its limits checked before any value is built: size, UTF-8, nesting depth and repeated member names.
// A refusal says in Turkish what was wrong, naming the document.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace verimora {

// Deepest nesting of arrays and objects taken in any document from outside. A saved production
// record sits under ten levels; the bound is what keeps every later walk over the values (writing,
// comparing, copying, which recurse) within a small stack, whatever a file or message held.
inline constexpr int kMaxDocumentDepth = 64;

// What a document from outside may be, checked before its values are built.
struct DocumentLimits {
  std::size_t maxBytes = 0;
  std::string_view maxBytesText;  // the limit as the user reads it: "200 MB"
  int maxDepth = kMaxDocumentDepth;
};

// A document refused; what() is the Turkish reason, naming the document and what was wrong.
class DocumentError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Builds one value from parser events, refusing nesting beyond a depth and a member name given
// twice in one object, which a reader would otherwise settle silently by keeping the last. Neither
// the building nor the checks recurse. Events start with the value's first token; `baseDepth` is
// how deep in its document the value begins.
class ValueBuilder {
 public:
  using json = nlohmann::json;

  void start(int baseDepth, int maxDepth);

  // Each returns false once the value is refused; fault() then says why.
  bool scalar(json value);
  bool startContainer(json container);
  bool key(std::string name);
  bool endContainer();

  // How many containers of the value are open.
  std::size_t openLevels() const { return open_.size(); }

  // The value is whole: its last container closed, or its one scalar given.
  bool done() const { return done_; }
  json take() { return std::move(root_); }

  // Why the value was refused: "çok fazla iç içe düzey" or the name given twice; empty when not refused.
  const std::string& fault() const { return fault_; }
  // Whether the refusal was for nesting, which stops the whole document rather than one part.
  bool tooDeep() const { return tooDeep_; }

 private:
  json* place(json value);

  json root_;
  std::vector<json*> open_;
  std::string pendingKey_;
  int baseDepth_ = 0;
  int maxDepth_ = kMaxDocumentDepth;
  bool done_ = false;
  bool tooDeep_ = false;
  std::string fault_;
};

// The refusal of nesting deeper than `maxDepth`: "Komut iletisi çok fazla iç içe düzey içeriyor (en çok 64)".
std::string tooDeepReason(std::string_view what, int maxDepth);

// The refusals of a document past its size and of text that is not UTF-8, in the words of readJsonDocument.
std::string tooLargeReason(std::string_view what, const DocumentLimits& limits);
std::string notUtf8Reason(std::string_view what);

// Reads a whole document: size first, then UTF-8, then, as it is read and before any value is
// built, nesting and repeated member names. `what` names the document in a refusal ("Komut
// iletisi"). Throws DocumentError.
nlohmann::json readJsonDocument(std::string_view text, const DocumentLimits& limits, std::string_view what);

}  // namespace verimora
