// Materials and texture maps as the host keeps them: standard and Multi/Sub-Object materials,
// and bitmap textures that know the size of their bitmap.
#pragma once
#include "Animatable.h"

#include <memory>
#include <string>
#include <vector>

class Bitmap {
public:
    Bitmap(WORD w, WORD h) : w_(w), h_(h) {}
    int Width() const { return w_; }
    int Height() const { return h_; }

private:
    WORD w_, h_;
};

class MtlBase : public ReferenceTarget {
public:
    ~MtlBase() override;
    std::string name;
    void GetClassName(MSTR& s) override { s = name; }
};

class Texmap : public MtlBase {
public:
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
};

class BitmapTex : public Texmap {
public:
    Class_ID ClassID() override { return BMTEX_CLASS_ID; }
    // The bitmap, or null when the image could not be loaded.
    Bitmap* GetBitmap(TimeValue) { return bitmap_.get(); }
    void SetBitmap(WORD w, WORD h) { bitmap_ = std::make_unique<Bitmap>(w, h); }
    std::string mapName;

private:
    std::unique_ptr<Bitmap> bitmap_;
};

class Mtl : public MtlBase {
public:
    SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }
    virtual int NumSubMtls() { return 0; }
    virtual Mtl* GetSubMtl(int) { return nullptr; }
    virtual int NumSubTexmaps() { return 0; }
    virtual Texmap* GetSubTexmap(int) { return nullptr; }
    // The texture map shown in the viewports, or null.
    Texmap* GetActiveTexmap() { return activeTexmap; }
    Texmap* activeTexmap = nullptr;
};

// A standard material: its sub-texmaps are its map slots, slot 1 the diffuse map.
class StdMtl : public Mtl {
public:
    static constexpr int NUM_SLOTS = 12;
    static constexpr int ID_DI = 1;
    Class_ID ClassID() override { return STDMTL_CLASS_ID; }
    int NumSubTexmaps() override { return NUM_SLOTS; }
    Texmap* GetSubTexmap(int i) override { return i >= 0 && i < NUM_SLOTS ? maps_[i].get() : nullptr; }
    void SetSubTexmap(int i, std::unique_ptr<Texmap> map) {
        if (i >= 0 && i < NUM_SLOTS) maps_[i] = std::move(map);
    }

private:
    std::unique_ptr<Texmap> maps_[NUM_SLOTS];
};

// A Multi/Sub-Object material: sub-material k serves the faces of material id k.
class MultiMtl : public Mtl {
public:
    Class_ID ClassID() override { return MULTIMTL_CLASS_ID; }
    int NumSubMtls() override { return static_cast<int>(subs_.size()); }
    Mtl* GetSubMtl(int i) override { return i >= 0 && i < NumSubMtls() ? subs_[i].get() : nullptr; }
    void AddSubMtl(std::unique_ptr<Mtl> m) { subs_.push_back(std::move(m)); }

private:
    std::vector<std::unique_ptr<Mtl>> subs_;
};
