#pragma once
// One entry of a button's on-click list as scene files write it:
//   {"target": "HUD", "component": "HUD", "method": "NextLevel", "argument": 3}
// The method is looked up by name in the component's type (TypeInfo::FindMethod); without a
// component name every component of the target that has the method is called.
#include <string>

#include "platform/core/core.h"

namespace nb {

/// A method argument written in a file: null, a number, a bool (as 0/1) or a string.
struct CallArgument {
    MethodArg value;
};

template <>
struct FieldTraits<CallArgument> {
    static void Read(const nlohmann::json& v, CallArgument& out, ReadContext& ctx);
};

struct ButtonCall {
    Ref<GameObject> target;
    std::string component;
    std::string method;
    CallArgument argument;

    /// Runs the call; a missing target, component or method is logged (once per reason by the
    /// caller) and skipped. Returns whether a method ran.
    bool Invoke(const std::string& from) const;

    static void Describe(TypeBuilder<ButtonCall>& t) {
        t.Field("target", &ButtonCall::target)
            .Field("component", &ButtonCall::component)
            .Field("method", &ButtonCall::method)
            .Field("argument", &ButtonCall::argument);
    }
};

}  // namespace nb
