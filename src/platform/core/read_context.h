#pragma once
// What a field reader needs from whoever is loading a file: deferred reference resolution,
// asset loading and error reporting that names the file, object and field.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/load_error.h"

namespace nb {

class Engine;
class GameObject;

class ReadContext {
  public:
    virtual ~ReadContext() = default;
    virtual Engine& engine() = 0;
    /// Resolves an object reference once every object of the file exists. `value` stays alive
    /// until then. `assign` gets the target (never nullptr) and returns an error text when the
    /// target does not fit, else "".
    virtual void DeferObjectRef(const nlohmann::json& value,
                                std::function<std::string(GameObject*)> assign) = 0;
    /// Throws LoadFailure naming the current file, object and field.
    [[noreturn]] virtual void Fail(const std::string& message) = 0;

    /// Field names being read, outermost first ("weapons", "surrikens"), for error texts.
    void PushField(std::string name) { fields_.push_back(std::move(name)); }
    void PopField() { fields_.pop_back(); }
    std::string FieldPath() const {
        std::string out;
        for (const auto& f : fields_) out += (out.empty() ? "" : ".") + f;
        return out;
    }

  private:
    std::vector<std::string> fields_;
};

/// Names the field being read for as long as it lives.
class FieldScope {
  public:
    FieldScope(ReadContext& ctx, std::string name) : ctx_(ctx) { ctx_.PushField(std::move(name)); }
    ~FieldScope() { ctx_.PopField(); }
    FieldScope(const FieldScope&) = delete;
    FieldScope& operator=(const FieldScope&) = delete;

  private:
    ReadContext& ctx_;
};

}  // namespace nb
