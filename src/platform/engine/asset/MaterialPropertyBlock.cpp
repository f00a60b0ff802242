/*
 * Stores each kind of value in its own flat vector of id and value pairs, searched linearly.
 * Setters go through Put or PutArray, which overwrite a match or append, so an id occurs at most
 * once per list and a getter can stop at the first hit. The lists are independent: one id may hold
 * a float and a colour at once.
 */
#include "platform/engine/asset/MaterialPropertyBlock.h"

#include <algorithm>

namespace Engine {

namespace {
template <class List>
auto FindId(List& list, int id) {
    return std::find_if(list.begin(), list.end(), [id](const auto& entry) { return entry.first == id; });
}

template <class List, class Value>
void Put(List& list, int id, Value value) {
    if (auto it = FindId(list, id); it != list.end()) {
        it->second = std::move(value);
    } else {
        list.emplace_back(id, std::move(value));
    }
}
}  // namespace

void MaterialPropertyBlock::SetFloat(int id, float value) { Put(mFloats, id, value); }
float MaterialPropertyBlock::GetFloat(int id) const {
    auto it = FindId(mFloats, id);
    return it == mFloats.end() ? 0.0f : it->second;
}
bool MaterialPropertyBlock::HasFloat(int id) const { return FindId(mFloats, id) != mFloats.end(); }
void MaterialPropertyBlock::SetColor(int id, Color value) { Put(mColors, id, value); }
Color MaterialPropertyBlock::GetColor(int id) const {
    auto it = FindId(mColors, id);
    return it == mColors.end() ? Color{0, 0, 0, 0} : it->second;
}
bool MaterialPropertyBlock::HasColor(int id) const { return FindId(mColors, id) != mColors.end(); }

void MaterialPropertyBlock::SetVector(int id, Vector4 value) { Put(mVectors, id, value); }

Vector4 MaterialPropertyBlock::GetVector(int id) const {
    auto it = FindId(mVectors, id);
    return it == mVectors.end() ? Vector4{} : it->second;
}

bool MaterialPropertyBlock::HasVector(int id) const { return FindId(mVectors, id) != mVectors.end(); }

// A null texture is stored as an entry too: GetTexture then answers as if unset, but IsEmpty turns
// false.
void MaterialPropertyBlock::SetTexture(int id, std::shared_ptr<const Texture2D> value) {
    Put(mTextures, id, std::move(value));
}

std::shared_ptr<const Texture2D> MaterialPropertyBlock::GetTexture(int id) const {
    auto it = FindId(mTextures, id);
    return it == mTextures.end() ? nullptr : it->second;
}

namespace {
template <class List, class T>
void PutArray(List& list, int id, std::span<const T> values) {
    auto it = FindId(list, id);
    if (it == list.end()) {
        list.emplace_back(id, std::vector<T>());
        it = list.end() - 1;
    }
    // Assigning reuses the entry's capacity: five values over a stored eight allocate nothing. The
    // span must not view the stored array itself.
    it->second.assign(values.begin(), values.end());
}

template <class List>
const auto& GetArray(const List& list, int id) {
    // Getters return a reference, so the unset case needs an object that outlives the call.
    static const typename List::value_type::second_type empty;
    auto it = FindId(list, id);
    return it == list.end() ? empty : it->second;
}
}  // namespace

void MaterialPropertyBlock::SetVectorArray(int id, std::span<const Vector4> values) { PutArray(mVectorArrays, id, values); }
// The reference points into the block; adding another array id may move the entries and leave it
// dangling.
const std::vector<Vector4>& MaterialPropertyBlock::GetVectorArray(int id) const { return GetArray(mVectorArrays, id); }
void MaterialPropertyBlock::SetFloatArray(int id, std::span<const float> values) { PutArray(mFloatArrays, id, values); }
const std::vector<float>& MaterialPropertyBlock::GetFloatArray(int id) const { return GetArray(mFloatArrays, id); }

// Only the outer lists keep their capacity. Inner arrays are destroyed with their entries, so
// setting one again allocates.
void MaterialPropertyBlock::Clear() {
    mVectorArrays.clear();
    mFloatArrays.clear();
    mVectors.clear();
    mTextures.clear();
    mFloats.clear();
    mColors.clear();
}

}  // namespace Engine
