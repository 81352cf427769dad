/*
 * Turns the arguments of device calls into text and searches the recorded calls by name.
 * CallLog::Add picks a formatter by argument type; structures are broken into fields, each
 * formatted alone and joined in braces, and null pointers become "null". DeviceCall::Text joins
 * the stored texts only when asked, so the record itself keeps name and arguments apart.
 */
#include "platform/d3d9/memory/CallLog.h"

#include "platform/d3d9/memory/MemoryObject.h"

#include <cstdio>

namespace plat::memd3d {

namespace {

std::string Braced(const std::vector<std::string>& parts) {
    std::string text = "{";
    for (size_t i = 0; i < parts.size(); ++i) {
        // The comma goes before each part but the first, so the parts 1 and 2 give {1,2} and an
        // empty list gives {}.
        text += (i ? "," : "") + parts[i];
    }
    return text + "}";
}

std::string FormatColour(const D3DCOLORVALUE& c) {
    // Reads r, g, b and a as four floats in a row, which relies on their order in D3DCOLORVALUE.
    return FormatFloats(&c.r, 4);
}

} // namespace

std::string DeviceCall::Text() const {
    std::string text = name + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        text += (i ? "," : "") + args[i];
    }
    return text + ")";
}

std::string FormatArg(float value) {
    char text[32];
    // %g keeps six significant digits and drops trailing zeros: 1.0f becomes 1 and 0.1f becomes
    // 0.1, so values closer than that read the same.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

std::string FormatArg(IUnknown* object) {
    if (!object) {
        return "null";
    }
    std::string text = std::to_string(ObjectId(object));
    text.insert(text.begin(), '#');
    return text;
}

std::string FormatArg(const RECT* rect) {
    if (!rect) {
        return "null";
    }
    return Braced({FormatArg(rect->left), FormatArg(rect->top), FormatArg(rect->right),
                   FormatArg(rect->bottom)});
}

std::string FormatArg(const D3DVIEWPORT9* v) {
    if (!v) {
        return "null";
    }
    return Braced({FormatArg(v->X), FormatArg(v->Y), FormatArg(v->Width), FormatArg(v->Height),
                   FormatArg(v->MinZ), FormatArg(v->MaxZ)});
}

std::string FormatArg(const D3DMATRIX* matrix) {
    return matrix ? FormatFloats(&matrix->m[0][0], 16) : "null";
}

std::string FormatArg(const D3DMATERIAL9* m) {
    if (!m) {
        return "null";
    }
    return Braced({FormatColour(m->Diffuse), FormatColour(m->Ambient), FormatColour(m->Specular),
                   FormatColour(m->Emissive), FormatArg(m->Power)});
}

std::string FormatArg(const D3DLIGHT9* l) {
    if (!l) {
        return "null";
    }
    // Specular, ambient, falloff, attenuation and cone angles are not written, so lights that
    // differ just in those give equal texts.
    return Braced({FormatArg(l->Type), FormatColour(l->Diffuse), FormatFloats(&l->Position.x, 3),
                   FormatFloats(&l->Direction.x, 3), FormatArg(l->Range)});
}

std::string FormatArg(const std::string& text) {
    return text;
}
std::string FormatArg(const char* text) {
    return text ? text : "null";
}

std::string FormatFloats(const float* values, size_t count) {
    if (!values) {
        return "null";
    }
    std::vector<std::string> parts;
    for (size_t i = 0; i < count; ++i) {
        parts.push_back(FormatArg(values[i]));
    }
    return Braced(parts);
}

size_t CallLog::Count(std::string_view name) const {
    size_t count = 0;
    for (const DeviceCall& call : calls_) {
        count += call.name == name ? 1 : 0;
    }
    return count;
}

std::vector<std::string> CallLog::Texts(std::string_view name) const {
    std::vector<std::string> texts;
    for (const DeviceCall& call : calls_) {
        if (name.empty() || call.name == name) {
            texts.push_back(call.Text());
        }
    }
    return texts;
}

} // namespace plat::memd3d
