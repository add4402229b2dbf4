/*
 * Starts and runs tweens that move or rotate a game object over time. MoveFrom, MoveTo and
 * RotateBy parse their parameters, work out a start and an end vector, and hand both to Start,
 * which attaches a configured Tweener. From then on Update advances the clock, eases the progress
 * and lets Apply write the transform. At the end the component destroys itself and sends the
 * completion message, if one was named.
 */
#include "platform/kits/tween/tween.h"

namespace nb::tween {

namespace {

// Holds the defaults for keys that are absent or unusable. The axes are optional so that an
// explicit 0 differs from an axis not given, which keeps its base value.
struct Parsed {
    std::optional<float> x, y, z;
    std::optional<Vec3> vec;
    float time = 1, delay = 0;
    bool local = false, realtime = false;
    Ease ease = Ease::EaseOutExpo;
    std::string onComplete;
    GameObject* onCompleteTarget = nullptr;
    MethodArg onCompleteArg;
};

// Whole numbers count too, so a caller may pass 2 as well as 2.0f; other types yield nothing.
std::optional<float> AsFloat(const Value& v) {
    if (auto* f = std::get_if<float>(&v)) return *f;
    if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
    return std::nullopt;
}

// Keys are matched exactly, in lower case. Bad numbers, bad ease names and unknown keys are
// logged, while a wrong type for a vector, flag, target or completion value is skipped silently.
// Parsing carries on in each case.
Parsed Parse(const GameObject& target, const Params& params) {
    Parsed p;
    for (const auto& param : params) {
        // Plain references, not structured bindings: clang 14 cannot capture those in a lambda.
        const auto& key = param.first;
        const auto& v = param.second;
        auto number = [&](std::optional<float>& out) {
            out = AsFloat(v);
            if (!out) Log::Warning(fmt::format("Tween on {}: '{}' needs a number", target.Path(), key));
        };
        std::optional<float> n;
        if (key == "x")
            number(p.x);
        else if (key == "y")
            number(p.y);
        else if (key == "z")
            number(p.z);
        else if (key == "position" || key == "amount") {
            if (auto* vec = std::get_if<Vec3>(&v)) p.vec = *vec;
        } else if (key == "time") {
            number(n);
            // A negative time becomes 0 rather than running backwards.
            if (n) p.time = std::max(0.0f, *n);
        } else if (key == "delay") {
            number(n);
            if (n) p.delay = std::max(0.0f, *n);
        } else if (key == "islocal") {
            if (auto* b = std::get_if<bool>(&v)) p.local = *b;
        } else if (key == "ignoretimescale") {
            if (auto* b = std::get_if<bool>(&v)) p.realtime = *b;
        } else if (key == "easetype") {
            auto* s = std::get_if<std::string>(&v);
            auto e = s ? EaseByName(*s) : std::nullopt;
            if (e)
                p.ease = *e;
            else
                Log::Warning(fmt::format("Tween on {}: unknown easetype, using easeOutExpo", target.Path()));
        } else if (key == "oncomplete") {
            if (auto* s = std::get_if<std::string>(&v)) p.onComplete = *s;
        } else if (key == "oncompletetarget") {
            if (auto* g = std::get_if<GameObject*>(&v)) p.onCompleteTarget = *g;
        } else if (key == "oncompleteparams") {
            if (auto* i = std::get_if<int>(&v))
                p.onCompleteArg = *i;
            else if (auto* f = std::get_if<float>(&v))
                p.onCompleteArg = *f;
            else if (auto* s = std::get_if<std::string>(&v))
                p.onCompleteArg = *s;
            else if (auto* g = std::get_if<GameObject*>(&v))
                p.onCompleteArg = *g;
        } else {
            Log::Warning(fmt::format("Tween on {}: unknown parameter '{}' ignored", target.Path(), key));
        }
    }
    return p;
}

// The vector goes first so that single axes can override it: position (1, 2, 3) with x = 5 gives
// (5, 2, 3).
Vec3 WithAxes(Vec3 base, const Parsed& p) {
    if (p.vec) base = *p.vec;
    if (p.x) base.x = *p.x;
    if (p.y) base.y = *p.y;
    if (p.z) base.z = *p.z;
    return base;
}

Tweener& Start(GameObject& target, const Parsed& p, Tweener::Kind kind, Vec3 from, Vec3 to) {
    // A new tween of the same kind replaces the running one, as a second move would fight it.
    for (Tweener* t : target.GetComponents<Tweener>())
        if (t->kind == kind) target.engine().Destroy(t);
    auto* t = target.AddComponent<Tweener>();
    t->kind = kind;
    t->from = from;
    t->to = to;
    t->local = p.local;
    t->realtime = p.realtime;
    t->duration = p.time;
    t->delay = p.delay;
    t->ease = p.ease;
    t->onComplete = p.onComplete;
    // Without an explicit target, the tweened object itself receives the message.
    t->onCompleteTarget = p.onCompleteTarget ? p.onCompleteTarget : &target;
    t->onCompleteArg = p.onCompleteArg;
    return *t;
}

Vec3 CurrentPosition(const GameObject& g, bool local) {
    return local ? g.transform().localPosition() : g.transform().position();
}

}  // namespace

// The position at the time of the call is the end, and the parameters describe the start. An
// object at x = 10 called with x = 0 jumps to 0 and travels back to 10.
void MoveFrom(GameObject& target, const Params& params) {
    const Parsed p = Parse(target, params);
    const Vec3 here = CurrentPosition(target, p.local);
    const Vec3 from = WithAxes(here, p);
    Tweener& t = Start(target, p, Tweener::Kind::Move, from, here);
    // Jumps to the start at once, so the first frame already shows it there.
    if (p.local)
        target.transform().SetLocalPosition(from);
    else
        target.transform().SetPosition(from);
    (void)t;
}

void MoveTo(GameObject& target, const Params& params) {
    const Parsed p = Parse(target, params);
    const Vec3 here = CurrentPosition(target, p.local);
    Start(target, p, Tweener::Kind::Move, here, WithAxes(here, p));
}

void RotateBy(GameObject& target, const Params& params) {
    Parsed p = Parse(target, params);
    p.local = true;  // turns are counted about the object's own axes
    const Vec3 start = target.transform().localEulerAngles();
    // Amounts are whole turns, with axes not given at 0: y = 0.25 adds 90 degrees. The angles are
    // interpolated as plain numbers, so 2 turns really sweep 720 degrees instead of collapsing to
    // no rotation.
    const Vec3 turns = WithAxes(Vec3{0, 0, 0}, p);
    Start(target, p, Tweener::Kind::Rotate, start, start + turns * 360.0f);
}

// Ends moves and rotations alike, without applying the end value or sending the completion message
// from here.
void Stop(GameObject& target) {
    for (Tweener* t : target.GetComponents<Tweener>()) target.engine().Destroy(t);
}

void Tweener::Apply(float eased) {
    // The eased value is not clamped, which lets overshooting curves carry the object past its
    // end.
    const Vec3 v = from + (to - from) * eased;
    if (kind == Kind::Rotate) {
        transform().SetLocalRotation(Euler(v));
    } else if (local) {
        transform().SetLocalPosition(v);
    } else {
        transform().SetPosition(v);
    }
}

void Tweener::Update() {
    if (done_) return;
    // Unscaled time keeps the tween at normal speed when the game's time scale changes.
    const float dt = realtime ? Time().unscaledDeltaTime : Time().deltaTime;
    if (waited_ < delay) {
        waited_ += dt;
        if (waited_ < delay) return;
        // Time beyond the delay counts as progress: with a delay of 0.5, waiting 0.48 and then a
        // 0.04 step starts the motion at 0.02 instead of losing it.
        elapsed_ = waited_ - delay;
    } else {
        elapsed_ += dt;
    }
    const float t = Progress();
    Apply(Evaluate(ease, t));
    if (t < 1) return;
    // Set before the message goes out, so a further Update cannot complete the tween twice.
    done_ = true;
    // Lands exactly on the end value, whatever rounding the curve left.
    Apply(1);
    engine().Destroy(this);
    if (!onComplete.empty()) {
        // The target is looked up only now, and a null result simply drops the message.
        if (GameObject* target = onCompleteTarget.Get()) target->SendMessage(onComplete, onCompleteArg);
    }
}

void RegisterTweenTypes(TypeRegistry& registry) {
    registry.Register<Tweener>();
}

}  // namespace nb::tween
