#pragma once
// The DOS file system on Linux. There is one drive, C:, whose root is "/".
// Both "\" and "/" separate the parts of a path, trailing blanks are not
// part of a name, and names are matched as DOS matches them: the exact name
// first, otherwise the entry equal to it when case is ignored (the first in
// byte order). Every operation returns 0 or an error number (errno, or 100/101
// for a short record read/write); the caller tests it or hands it to IoCheck.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// DOS open modes: read/write with no sharing rules, and read/write with
// others denied writing. Under deny-write an open holds a shared flock.
inline constexpr std::uint8_t kOpenReadWrite = 0x02;
inline constexpr std::uint8_t kOpenReadWriteDenyWrite = 0x22;
extern std::uint8_t FileMode;

// The current directory as the system reports it, however long.
int GetCurrentDirectory(std::string& path);
// Makes a directory current by its Linux path (used for the start-up
// directory, which is held exactly as it was read).
int ChangeDirectory(const std::string& path);
// Makes a DOS path current: "C:" (either case) names the one drive, any other
// letter a drive that does not exist (ENODEV); a path of the drive alone
// changes nothing; an empty path changes nothing.
int ChangeDosDirectory(std::string_view dosPath);
// The Linux name of a DOS name in the current directory: the exact name when
// it exists, else the first case-insensitive match, else the name as given.
std::string ResolveName(std::string_view dosName);

// A file of fixed-size records. Closes itself when dropped.
class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();

  // Opens an existing file for reading and writing under FileMode.
  int Open(std::string_view dosName, std::size_t recordSize);
  // Creates (or empties) the file, for reading and writing.
  int Create(std::string_view dosName, std::size_t recordSize);
  // Reads the next whole record; 100 when fewer bytes are there.
  int Read(void* record);
  // Writes one whole record at the position; 101 when not all bytes go.
  int Write(const void* record);
  int Seek(long record);
  // The number of whole records (the remainder dropped).
  int Size(long& records);
  // Whether the byte position has reached the file's length.
  int AtEnd(bool& atEnd);
  // Flushes written data to the disk, then closes.
  int Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::size_t recordSize_ = 0;
  bool written_ = false;
};

// A text file read line by line: a line ends at CR, CR LF or LF, and
// character 26 ends the text.
class TextFile {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();

  int Open(std::string_view dosName);
  // Whether the end of the text (end of file or character 26) is reached.
  bool AtEnd();
  // Reads one line: its first maxChars characters, the rest of it skipped.
  int ReadLine(std::string& line, std::size_t maxChars);
  int Close();

 private:
  int Peek();  // next byte, or -1 at the end of the text
  int fd_ = -1;
  unsigned char buffer_[4096];
  std::size_t pos_ = 0, fill_ = 0;
  bool ended_ = false;
  int error_ = 0;
};

}  // namespace platform
