#pragma once
// Byte streams: a memory stream (every data file is parsed from one), a file
// stream, and a view that bounds reads to one chunk of another stream.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class TStream {
public:
    virtual ~TStream() = default;
    // Reads up to Count bytes; returns how many were read.
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    virtual int64_t GetPosition() const = 0;
    // Any position at or above 0 may be set; reads past the size fail.
    virtual void SetPosition(int64_t position) = 0;
    virtual int64_t GetSize() const = 0;

    int64_t Position() const { return GetPosition(); }
    int64_t Size() const { return GetSize(); }
    int64_t Remaining() const {
        int64_t left = GetSize() - GetPosition();
        return left > 0 ? left : 0;
    }
    // Exactly Count bytes or EReadError ("Stream read error").
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
    uint8_t ReadByte();
    void WriteByte(uint8_t value) { WriteBuffer(&value, 1); }
    // Copies Count bytes (all of Source from its start when Count is 0).
    int64_t CopyFrom(TStream& source, int64_t count);
};

class TMemoryStream final : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}
    TMemoryStream(const void* bytes, int64_t count);

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t GetPosition() const override { return position_; }
    void SetPosition(int64_t position) override;
    int64_t GetSize() const override { return static_cast<int64_t>(data_.size()); }

    void SetSize(int64_t size);
    void Clear() { data_.clear(); position_ = 0; }
    const uint8_t* Memory() const { return data_.data(); }
    const std::vector<uint8_t>& Bytes() const { return data_; }
    std::vector<uint8_t> TakeBytes() { position_ = 0; return std::move(data_); }
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;

private:
    std::vector<uint8_t> data_;
    int64_t position_ = 0;
};

// Reads the parent's bytes from the parent's current position up to End and
// no further: a read that would cross End fails as a read past the end of the
// data does. Positions are the parent's own; Size is End.
class TStreamView final : public TStream {
public:
    // A view of a view reads its root directly, bounded by both ends, so nested
    // chunks cost one indirection however deep they go.
    TStreamView(TStream& parent, int64_t end)
        : parent_(Root(parent)), end_(Bound(parent, end)) {}
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void*, int64_t) override;
    int64_t GetPosition() const override { return parent_.GetPosition(); }
    void SetPosition(int64_t position) override { parent_.SetPosition(position); }
    int64_t GetSize() const override { return end_; }

private:
    static TStream& Root(TStream& s) {
        auto* view = dynamic_cast<TStreamView*>(&s);
        return view ? view->parent_ : s;
    }
    static int64_t Bound(TStream& s, int64_t end) {
        auto* view = dynamic_cast<TStreamView*>(&s);
        return view && view->end_ < end ? view->end_ : end;
    }
    TStream& parent_;
    int64_t end_;
};

class TFileStream final : public TStream {
public:
    enum class Mode { Read, Create, ReadWrite };
    // Opens FileName, found case-insensitively when the exact name does not
    // exist; raises EFOpenError / EFCreateError naming the file.
    TFileStream(const std::string& fileName, Mode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t GetPosition() const override;
    void SetPosition(int64_t position) override;
    int64_t GetSize() const override;
    const std::string& FileName() const { return fileName_; }

private:
    std::FILE* file_ = nullptr;
    std::string fileName_;
};
