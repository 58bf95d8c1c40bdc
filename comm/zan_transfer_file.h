#pragma once

// One file transfer's record. Only the fields a file piece carries are here
// so far; the transfer machinery adds the rest.

#include <cstdint>

struct _Transfer_File
{
    char publicName[260] = {};         // the file's name as both sides call it
    uint8_t* compressedData = nullptr; // the current piece compressed
    uint32_t position = 0;             // sending: next offset; receiving: as reported by the sender
    uint32_t size = 0;                 // file size in bytes
    int64_t modificationTime = 0;
    uint64_t pieceLength = 0; // uncompressed length of the current piece
    uint64_t compressedLength = 0;
    uint8_t flags = 0; // bit 1: the receiver's copy is up to date
};
