/*
 * Gives each constant that the shader reads a run of registers and records how those registers are
 * copied into the uniform block. The block's members are first described from their SPIR-V types,
 * then searched for registers fixed by the text, then repacked in order, and last given registers.
 * The search must come before the repacking, because it may judge by the offsets that repacking
 * overwrites. Register numbers and block offsets are independent afterwards, and the copy records
 * join the two.
 */
#include "platform/d3dx9/SpirvConstantLayout.h"

#include "platform/d3dx9/EffectParameters.h"

#include <algorithm>

namespace plat::d3dx9 {

namespace {

// Working state for one block member, at the same index as in the SPIR-V structure. `offset`
// starts as the front end's and is replaced by PackInOrder; `fixedRegister` is -1 when the text
// names no register.
struct Member {
    ShaderConstantInfo info;
    unsigned offset = 0; // as the front end placed it
    size_t size = 0;
    unsigned alignment = 16;
    int fixedRegister = -1;
    bool read = false; // by the shader
};

const EffectVariable* Declared(const EffectDescription* declared, const std::string& name) {
    if (!declared) {
        return nullptr;
    }
    for (const EffectVariable& v : declared->parameters) {
        if (v.name == name) {
            return &v;
        }
    }
    return nullptr;
}

// Whether each member of the structure starts a register, as a Direct3D
// structure constant's members do.
bool RegisterPerMember(spvc_compiler compiler, spvc_type type) {
    for (unsigned i = 0; i < spvc_type_get_num_member_types(type); ++i) {
        unsigned offset = 0;
        spvc_compiler_type_struct_member_offset(compiler, type, i, &offset);
        // A register is 16 bytes. A float at offset 12, behind a float3, shares its register and
        // makes the answer false.
        if (offset % 16 != 0) {
            return false;
        }
    }
    return true;
}

// Shape of a member from its SPIR-V type. The front end turns a matrix's
// rows into SPIR-V columns; a row-major SPIR-V layout is Direct3D's
// column-major packing (a register per column).
bool Describe(spvc_compiler compiler, spvc_type_id block, unsigned index, Member& m,
              std::string& errors) {
    const spvc_type blockType = spvc_compiler_get_type_handle(compiler, block);
    const spvc_type type =
        spvc_compiler_get_type_handle(compiler, spvc_type_get_member_type(blockType, index));
    ShaderConstantInfo& c = m.info;
    c.name = spvc_compiler_get_member_name(compiler, block, index);
    spvc_compiler_get_declared_struct_member_size(compiler, blockType, index, &m.size);
    spvc_compiler_type_struct_member_offset(compiler, blockType, index, &m.offset);
    // Rounds up to whole registers: 12 bytes take one, 20 bytes take two.
    c.count = static_cast<UINT>((m.size + 15) / 16);
    const unsigned dims = spvc_type_get_num_array_dimensions(type);
    if (dims > 1) {
        errors = "error: constant '" + c.name + "' is an array of arrays";
        return false;
    }
    c.elements = dims ? spvc_type_get_array_dimension(type, 0) : 1;
    // An array of 3 elements over 12 registers has 4 registers per element. The inner maximum
    // avoids dividing by zero when the array's length is given as 0.
    c.elementRegisters = std::max<UINT>(1, c.count / std::max<UINT>(1, c.elements));
    const unsigned columns = spvc_type_get_columns(type);
    const unsigned vector = spvc_type_get_vector_size(type);
    switch (spvc_type_get_basetype(type)) {
    case SPVC_BASETYPE_FP32:
        c.type = D3DXPT_FLOAT;
        break;
    case SPVC_BASETYPE_INT32:
        c.type = D3DXPT_INT;
        break;
    case SPVC_BASETYPE_UINT32: // how booleans are kept in a uniform block
    case SPVC_BASETYPE_BOOLEAN:
        c.type = D3DXPT_BOOL;
        break;
    case SPVC_BASETYPE_STRUCT:
        if (!RegisterPerMember(compiler, type)) {
            errors =
                "error: constant '" + c.name + "' is a structure whose members share a register";
            return false;
        }
        c.cls = D3DXPC_STRUCT;
        c.type = D3DXPT_VOID;
        // Counts a structure element as all the floats of its registers. With rows left at 1,
        // Values() then covers the whole constant. The early return keeps the default alignment of
        // 16.
        c.columns = c.elementRegisters * 4;
        return true;
    default:
        errors = "error: constant '" + c.name + "' has a type the device cannot hold";
        return false;
    }
    if (columns > 1) {
        const bool packedByColumn =
            spvc_compiler_has_member_decoration(compiler, block, index, SpvDecorationRowMajor);
        c.cls = packedByColumn ? D3DXPC_MATRIX_COLUMNS : D3DXPC_MATRIX_ROWS;
        // SPIR-V columns are the HLSL rows, so the counts swap: a float4x3 arrives as 4 columns of
        // 3 and is described as 4 rows by 3 columns.
        c.rows = columns;
        c.columns = vector;
    } else {
        c.cls = vector > 1 ? D3DXPC_VECTOR : D3DXPC_SCALAR;
        c.columns = vector;
        // Scalars align to 4 bytes, two-component vectors to 8, and larger vectors and arrays to
        // 16. Matrices do not come here and keep the default 16.
        m.alignment = dims ? 16 : (vector == 1 ? 4 : vector == 2 ? 8 : 16);
    }
    return true;
}

// Where a member of that alignment follows on after `end`.
size_t Following(size_t end, unsigned alignment) {
    // Rounds `end` up to a multiple: 20 becomes 24 for an alignment of 8 and 32 for 16.
    return (end + alignment - 1) / alignment * alignment;
}

// Registers named in the text: from the effect reading of the text, or else
// where the front end left a member apart from where it would follow on.
void FindFixedRegisters(std::vector<Member>& members, const EffectDescription* declared) {
    size_t end = 0;
    for (Member& m : members) {
        const EffectVariable* v = Declared(declared, m.info.name);
        if (declared) {
            // With an effect reading, its word is final and the offsets are not consulted, even
            // for a member it does not know.
            m.fixedRegister = v ? v->constantRegister : -1;
        } else {
            const size_t next = Following(end, m.alignment);
            // A float4 expected at 16 but found at 80 was put there on purpose and gets register
            // 5. A member found exactly where it would follow counts as unnamed and is placed
            // later.
            m.fixedRegister =
                (m.offset != next && m.offset % 16 == 0) ? static_cast<int>(m.offset / 16) : -1;
        }
        end = m.offset + m.size;
    }
}

// The block's own layout: the members one after another with the usual
// uniform-block alignment, whatever registers the text named (those can
// overlap or run backwards, which a block cannot).
void PackInOrder(spvc_compiler compiler, spvc_type_id block, std::vector<Member>& members) {
    // A float followed by a float3 goes to offsets 0 and 16, while a float3 followed by a float
    // goes to 0 and 12. The new offsets are written back to the SPIR-V decorations, so the emitted
    // block and the copy records agree.
    size_t end = 0;
    for (unsigned i = 0; i < members.size(); ++i) {
        Member& m = members[i];
        m.offset = static_cast<unsigned>(Following(end, m.alignment));
        spvc_compiler_set_member_decoration(compiler, block, i, SpvDecorationOffset, m.offset);
        end = m.offset + m.size;
    }
}

// Claims the registers from `first` up to but excluding first + count, all or none: a refusal
// marks nothing, so the caller can try another start.
bool Place(std::vector<bool>& used, UINT first, UINT count) {
    if (first + count > used.size()) {
        return false;
    }
    for (UINT r = first; r < first + count; ++r) {
        if (used[r]) {
            return false;
        }
    }
    std::fill(used.begin() + first, used.begin() + first + count, true);
    return true;
}

void AddDefaults(const EffectDescription* declared, ShaderConstantInfo& c) {
    const EffectVariable* v = Declared(declared, c.name);
    if (!v || !v->initialised || !v->IsNumeric() || v->data.empty() || c.cls == D3DXPC_STRUCT) {
        return;
    }
    // A declaration with fewer values than the constant's shape leaves `defaults` shorter than
    // Values(); surplus values are dropped.
    const size_t n = std::min<size_t>(v->data.size(), c.Values());
    for (size_t i = 0; i < n; ++i) {
        c.defaults.push_back(ReadFloat(*v, i));
    }
}

// Must run after `reg` is set and `offset` is final, since it records both. It moves `info` away,
// so the member's name and counts may not be used afterwards.
void Keep(const EffectDescription* declared, Member& m, ConstantLayout& layout) {
    const bool integer = m.info.type == D3DXPT_INT || m.info.type == D3DXPT_BOOL;
    // The copy stops at the member's true size. A float3 copies 12 bytes, which spares a float
    // packed at offset 12 in the same 16 bytes.
    layout.copies.push_back({m.offset, m.info.reg,
                             static_cast<uint32_t>(std::min<size_t>(m.size, m.info.count * 16)),
                             integer ? 1u : 0u});
    AddDefaults(declared, m.info);
    layout.constants.push_back(std::move(m.info));
}

// The block's members described, with those the shader reads marked.
bool ReadMembers(spvc_compiler compiler, const spvc_reflected_resource& resource,
                 std::vector<Member>& members, std::string& errors) {
    const spvc_type_id block = resource.base_type_id;
    const spvc_type blockType = spvc_compiler_get_type_handle(compiler, block);
    members.resize(spvc_type_get_num_member_types(blockType));
    // Unread members are described too, because packing needs their sizes; an unsupported type
    // therefore fails the shader even when nothing reads it.
    for (unsigned i = 0; i < members.size(); ++i) {
        if (!Describe(compiler, block, i, members[i], errors)) {
            return false;
        }
    }
    const spvc_buffer_range* ranges = nullptr;
    size_t count = 0;
    // Reports the members that the shader accesses. The rest keep their place in the block but get
    // no register, copy record or table entry.
    spvc_compiler_get_active_buffer_ranges(compiler, resource.id, &ranges, &count);
    for (size_t i = 0; i < count; ++i) {
        if (ranges[i].index < members.size()) {
            members[ranges[i].index].read = true;
        }
    }
    return true;
}

// Registers for the members the shader reads: first those the text named,
// then the others in the first free run.
bool AssignRegisters(std::vector<Member>& members, UINT registerLimit,
                     const EffectDescription* declared, ConstantLayout& layout,
                     std::string& errors) {
    std::vector<bool> used(registerLimit, false);
    // Named registers are claimed in a pass of their own, so that an unnamed constant earlier in
    // the block cannot take one of them.
    for (Member& m : members) {
        if (m.read && m.fixedRegister >= 0) {
            m.info.reg = static_cast<UINT>(m.fixedRegister);
            if (!Place(used, m.info.reg, m.info.count)) {
                errors = "error: constant '" + m.info.name + "' does not fit at register c" +
                         std::to_string(m.info.reg);
                return false;
            }
            Keep(declared, m, layout);
        }
    }
    for (Member& m : members) {
        if (!m.read || m.fixedRegister >= 0) {
            continue;
        }
        UINT r = 0;
        // First fit: with registers 0, 1 and 5 taken, a matrix of 4 registers fails at 2 to 5 and
        // lands at 6.
        while (r + m.info.count <= registerLimit && !Place(used, r, m.info.count)) {
            ++r;
        }
        // The search ends either with a run claimed or with the run past the limit, and this test
        // tells the two apart.
        if (r + m.info.count > registerLimit) {
            errors = "error: too many constants; '" + m.info.name + "' finds no registers";
            return false;
        }
        m.info.reg = r;
        Keep(declared, m, layout);
    }
    return true;
}

} // namespace

bool LayOutConstants(spvc_compiler compiler, const spvc_reflected_resource& resource,
                     UINT registerLimit, const EffectDescription* declared, ConstantLayout& layout,
                     std::string& errors) {
    std::vector<Member> members;
    if (!ReadMembers(compiler, resource, members, errors)) {
        return false;
    }
    const spvc_type_id block = resource.base_type_id;
    FindFixedRegisters(members, declared);
    PackInOrder(compiler, block, members);
    size_t size = 0;
    // Asked only after PackInOrder, so that the size reflects the new offsets.
    spvc_compiler_get_declared_struct_size(compiler, spvc_compiler_get_type_handle(compiler, block),
                                           &size);
    layout.blockBytes = static_cast<uint32_t>(size);
    return AssignRegisters(members, registerLimit, declared, layout, errors);
}

} // namespace plat::d3dx9
