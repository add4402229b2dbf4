#pragma once
// A component that writes every hook it receives to a shared journal, for order tests.
#include <string>
#include <vector>

#include "platform/core/core.h"

struct Journal {
    std::vector<std::string> lines;
    void Add(std::string s) { lines.push_back(std::move(s)); }
    int Count(const std::string& s) const {
        int n = 0;
        for (const auto& l : lines) n += l == s ? 1 : 0;
        return n;
    }
};

class Probe : public nb::Component {
    NB_COMPONENT(Probe)
    Journal* journal = nullptr;
    std::string id = "p";
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void FixedUpdate() override { Log("FixedUpdate"); }
    void Update() override { Log("Update"); }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }

  private:
    void Log(const char* hook) {
        if (journal) journal->Add(id + ":" + hook);
    }
};

/// Only Update: hooks it does not declare must never be called.
class UpdateOnly : public nb::Component {
    NB_COMPONENT(UpdateOnly)
    int updates = 0;
    void Update() override { ++updates; }
};

inline Probe* AddProbe(nb::GameObject* go, Journal& j, std::string id) {
    // Fields are set before the object wakes by adding to an inactive object first.
    const bool was = go->activeSelf();
    go->SetActive(false);
    auto* p = go->AddComponent<Probe>();
    p->journal = &j;
    p->id = std::move(id);
    go->SetActive(was);
    return p;
}
