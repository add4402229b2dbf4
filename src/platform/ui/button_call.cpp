/*
 * Reads a call's argument from JSON and runs the call by looking its method up by name. Failures
 * are logged under the caller's path rather than thrown on, so one bad entry does not stop the
 * rest of a list.
 */
#include "platform/ui/button_call.h"

#include <nlohmann/json.hpp>

namespace nb {

void FieldTraits<CallArgument>::Read(const nlohmann::json& v, CallArgument& out, ReadContext& ctx) {
    // Integers are tested before numbers in general, which include them: 3 stays an int, 3.5
    // becomes a float.
    if (v.is_null())
        out.value = std::monostate{};
    else if (v.is_boolean())
        out.value = v.get<bool>() ? 1 : 0;
    else if (v.is_number_integer())
        out.value = v.get<int>();
    else if (v.is_number())
        out.value = v.get<float>();
    else if (v.is_string())
        out.value = v.get<std::string>();
    else
        ctx.Fail("an argument must be null, a number, true/false or a string");
}

bool ButtonCall::Invoke(const std::string& from) const {
    GameObject* go = target.Get();
    if (!go) {
        Log::Warning(from + ": on-click target is missing (method '" + method + "')");
        return false;
    }
    if (component.empty()) return go->SendMessage(method, argument.value) > 0;
    for (const auto& c : go->components()) {
        // The first live component of that name decides; without the method, no later one is
        // tried.
        if (c->IsPendingDestroy() || c->type().name != component) continue;
        const MethodInfo* m = c->type().FindMethod(method);
        if (!m) {
            Log::Warning(from + ": " + component + " has no method '" + method + "'");
            return false;
        }
        try {
            m->invoke(*c, argument.value);
        } catch (const std::exception& e) {
            Log::Warning(from + ": " + component + "." + method + " abandoned: " + e.what());
        }
        // Also reached after an exception, since the method was found and started.
        return true;
    }
    Log::Warning(from + ": '" + go->Path() + "' has no component " + component);
    return false;
}

}  // namespace nb
