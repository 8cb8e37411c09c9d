#pragma once
// An in-memory ZIP archive whose members are DEFLATE-compressed: local headers, data,
// central directory and end record, readable by any standard ZIP reader.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorv::core::avatar {

class ZipWriter {
public:
    // Compresses `data` and appends it as member `name` (ASCII, '/'-separated).
    // Throws std::length_error past the 32-bit limits of a plain ZIP archive.
    void add(std::string_view name, std::string_view data);

    // Writes the central directory and the end record; returns the whole archive.
    // The writer is empty afterwards.
    std::string finish();

private:
    struct Entry {
        std::string name;
        std::uint32_t crc;
        std::uint32_t compressed_size;
        std::uint32_t size;
        std::uint32_t offset;
    };
    void put_member_fields(const Entry& entry, std::uint16_t time, std::uint16_t date);
    std::string out_;
    std::vector<Entry> entries_;
};

// "frame_0000.png", "frame_0001.png", ...: the member name of frame `index`.
std::string frame_member_name(int index);

}  // namespace quorv::core::avatar
