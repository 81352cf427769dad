// Engine variables: lower-case names bound to variables that live elsewhere
// (an integer, a float or a 256-character text), read and set by name, and
// saved to and loaded from files of "name = value" lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Quorvane {

enum QVVariableType : int32_t {
    QV_VARIABLE_INTEGER = 0,
    QV_VARIABLE_FLOAT = 1,
    QV_VARIABLE_STRING = 2,
};

class QVEngineVariable {
public:
    static constexpr int32_t kStringSize = 256;

    QVEngineVariable() = default;
    QVEngineVariable(const QVEngineVariable&) = default;
    QVEngineVariable& operator=(const QVEngineVariable&) = default;

    int32_t GetType() const { return type; }
    int32_t GetInteger() const { return *static_cast<int32_t*>(data); }
    float GetFloat() const { return *static_cast<float*>(data); }
    std::string GetString() const { return static_cast<char*>(data); }
    void SetInteger(int32_t value) { *static_cast<int32_t*>(data) = value; }
    void SetFloat(float value) { *static_cast<float*>(data) = value; }
    // Copies at most 255 characters and terminates the text.
    void SetString(const std::string& value);
    void AddRef() { ++refCount; }
    void DecRef() { --refCount; }

    std::string name; // lower case
    int32_t type = 0;
    void* data = nullptr; // the bound variable, not owned
    std::string description;
    int32_t refCount = 0;
};

class QVVars {
public:
    QVVars() = default;
    QVVars(const QVVars&) = delete;
    QVVars& operator=(const QVVars&) = delete;
    ~QVVars();

    void Register(const std::string& name, int32_t type, void* data,
                  const std::string& description);
    // Exact, case-sensitive match: callers pass lower-case names.
    QVEngineVariable* Find(const std::string& name) const;
    int32_t GetNumVars() const { return static_cast<int32_t>(variables_.size()); }
    // The variable at `index` in registration order; callers keep within GetNumVars.
    QVEngineVariable* GetVar(int32_t index) const {
        return variables_[static_cast<size_t>(index)];
    }
    // Parses the text into the named variable; unknown names are ignored.
    void Set(const std::string& name, const std::string& text);
    // Writes one "name = value" line per variable, in registration order.
    // False when the file cannot be written.
    bool Save(const std::string& fileName) const;
    // Reads "name = value" lines; falls back to "default.cfg" in the current
    // folder, and raises a fatal error when neither opens.
    void Load(const std::string& fileName);
    void AddRef() { ++refCount_; }
    bool IsLoaded() const { return loaded_ != 0; }

private:
    int32_t loaded_ = 0;
    std::vector<QVEngineVariable*> variables_;
    int32_t refCount_ = 0;
};

} // namespace Quorvane
