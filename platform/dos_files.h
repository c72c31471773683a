#pragma once
// The DOS file system on Linux. There is one drive, C:, whose root is "/".
// Both "\" and "/" separate the parts of a path, trailing blanks are not
// part of a name, and names are matched as DOS matches them: the exact name
// first, otherwise the entry equal to it when case is ignored (the first in
// byte order). Every operation returns 0 or an error number (errno, or 100/101
// for a short record read/write); the caller tests it or hands it to IoCheck.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// DOS open modes: read/write with no sharing rules, and read/write with
// others denied writing. Under deny-write an open holds a shared flock.
inline constexpr std::uint8_t kOpenReadWrite = 0x02;
inline constexpr std::uint8_t kOpenReadWriteDenyWrite = 0x22;
extern std::uint8_t FileMode;

// The current directory as the system reports it, however long.
int GetCurrentDirectory(std::string& path);

// The directory the program started in: a handle taken at start, so that the
// way back works however long its path is (deeper than PATH_MAX too), and its
// name for messages.
class StartupDirectoryHandle {
 public:
  StartupDirectoryHandle() = default;
  StartupDirectoryHandle(const StartupDirectoryHandle&) = delete;
  StartupDirectoryHandle& operator=(const StartupDirectoryHandle&) = delete;
  ~StartupDirectoryHandle() { Clear(); }

  // Takes the current directory; an error when it cannot be opened.
  int TakeCurrent();
  // Takes the directory of that Linux path. One that cannot be opened is
  // kept as its error, which the way back then reports.
  void Take(const std::string& path);
  // Makes it the current directory again.
  int Return() const;
  const std::string& Name() const { return name_; }
  bool IsTaken() const { return fd_ >= 0 || openError_ != 0; }
  void Clear();

 private:
  int fd_ = -1;
  int openError_ = 0;
  std::string name_;
};

extern StartupDirectoryHandle StartupDirectory;
// Makes a directory current by its Linux path, taken as it is: no DOS name
// matching (the error screen's way to the root, "/").
int ChangeDirectory(const std::string& path);
// Makes a DOS path current: "C:" (either case) names the one drive, any other
// letter a drive that does not exist (ENODEV); a path of the drive alone
// changes nothing; an empty path changes nothing.
int ChangeDosDirectory(std::string_view dosPath);
// The Linux name of a DOS name in the current directory: the exact name when
// it exists, else the first case-insensitive match, else the name as given.
std::string ResolveName(std::string_view dosName);

// How a file is opened: for reading only, or for reading and writing.
enum class Access { kRead, kReadWrite };

// The error of a name that is there but is no regular file (a FIFO, a device,
// a socket): such a file is never read, and found out without blocking.
inline constexpr int kNotARegularFile = ENXIO;

// A file of fixed-size records. Closes itself when dropped.
class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();

  // Opens an existing regular file under FileMode.
  int Open(std::string_view dosName, std::size_t recordSize, Access access = Access::kReadWrite);
  // Reads the next whole record; 100 when fewer bytes are there.
  int Read(void* record);
  // Whether the byte position has reached the file's length.
  int AtEnd(bool& atEnd);
  int Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::size_t recordSize_ = 0;
};

// The outcome of a multi-step file operation: the error number and the step
// that failed, in the words of the I/O report ("writing", "replacing", ...).
struct FileResult {
  int error = 0;
  std::string_view operation;
};

// Writes record over the first record of the existing regular file dosName,
// keeping every byte behind it. The new file is built beside the old one
// (the target's directory, for a symbolic link), flushed to the disk and
// renamed over it with the old owner, group and mode, then the directory is
// flushed: the file is old or new, never torn. Where a rename would lose what
// users rely on (other hard links, an owner that cannot be given back, a
// directory that cannot be written) it is written in place instead. Another
// program's exclusive lock on the file, a flock or a record lock (fcntl,
// lockf, Samba), fails as EACCES before anything is written. A failure leaves no temporary file behind. ENOENT when missing.
FileResult SaveFirstRecord(std::string_view dosName, const void* record, std::size_t size);
// Creates dosName holding just the record: built aside, flushed and linked
// in, so that the name only ever shows the whole file. Nothing is made
// through a symbolic link: a dangling one is ENOENT, and any other entry of
// that name EEXIST. firstStep names the step that makes the temporary file.
FileResult CreateWithRecord(std::string_view dosName, const void* record, std::size_t size,
                            std::string_view firstStep);

// One editor at a time: an exclusive lock held for the whole run on the
// directory that holds the real file dosName (a symbolic link followed), so
// that another editor reaching it through any path or link is refused, also
// across the renames of the saves. A file with other hard links (a way in
// from another directory) also has a record lock of its own held on it.
// EWOULDBLOCK when another holds either; the directory's name is given for
// the message. A directory that cannot be opened for reading is not locked
// (0).
int LockFileDirectory(std::string_view dosName, std::string& directory);
void ReleaseFileDirectoryLock();

// Reads at most `most` bytes from the start of the regular file name (a
// Linux name, as ResolveName gives it), read-only and under no sharing rule.
// What is no regular file is refused without blocking and before a byte is
// read: EISDIR for a directory, kNotARegularFile for anything else.
int ReadFileStart(const std::string& name, std::size_t most, std::string& bytes);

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
  // Whether the next character of the text is c.
  bool NextIs(char c);
  // Reads one line: its first maxChars characters, the rest of it skipped
  // at memory speed (with maxChars 0 the whole line is skipped so).
  int ReadLine(std::string& line, std::size_t maxChars);
  int Close();

 private:
  int Peek();  // next byte, or -1 at the end of the text
  int fd_ = -1;
  std::vector<unsigned char> buffer_;
  std::size_t pos_ = 0, fill_ = 0;
  bool ended_ = false;
  int error_ = 0;
};

}  // namespace platform
