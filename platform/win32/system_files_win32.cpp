// The settings store's file operations on Windows.
#include "platform/win32/system_headers.h"

#include <functional>
#include <system_error>

#include "platform/system_files.h"

namespace vx::platform {

namespace fs = std::filesystem;

namespace {

// The system's words for its last error.
void SayLastError(std::string* why) {
  if (why != nullptr) *why = std::system_category().message(static_cast<int>(::GetLastError()));
}

}  // namespace

std::string_view SystemLineBreak() { return "\r\n"; }

LoadResult ReadSmallFile(const fs::path& file, size_t maxBytes, std::string& bytes,
                         std::string* why) {
  // Sharing read, write and delete lets this open succeed while another process has the file open
  // for writing, and lets others replace or delete it meanwhile.
  HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // A missing file or folder has a result of its own and leaves why untouched; any other failure
    // to open carries the system's message.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return LoadResult::kMissing;
    SayLastError(why);
    return LoadResult::kFailed;
  }
  LARGE_INTEGER size{};
  // Pipes and consoles are turned away here, and so is a file already too large, before a byte of
  // it is read.
  bool ok = ::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileSizeEx(handle, &size) &&
            static_cast<uint64_t>(size.QuadPart) <= maxBytes;
  // Cleared only once the file is open: a missing file leaves bytes as they were, while a failed
  // read can leave part of the file in them.
  bytes.clear();
  char chunk[64 * 1024];
  while (ok) {
    DWORD got = 0;
    if (!::ReadFile(handle, chunk, sizeof chunk, &got, nullptr)) {
      ok = false;
      break;
    }
    if (got == 0) break;
    bytes.append(chunk, got);
    ok = bytes.size() <= maxBytes;  // it grew while we read
  }
  ::CloseHandle(handle);
  if (!ok && why != nullptr) {
    *why = "not a regular file of at most " + std::to_string(maxBytes) + " bytes";
  }
  return ok ? LoadResult::kRead : LoadResult::kFailed;
}

// A folder cannot be locked on Windows; a mutex named after it can, and the
// system releases it when its holder dies.
FolderLock::FolderLock(const fs::path& folder, std::chrono::milliseconds patience) {
  std::wstring key = fs::absolute(folder.empty() ? fs::path(".") : folder).wstring();
  // Case and slashes are evened out so that spellings of one folder share one mutex: C:\Games and
  // c:/games both become c:/games.
  for (wchar_t& c : key) c = c == L'\\' ? L'/' : static_cast<wchar_t>(::towlower(c));
  const std::wstring name =
      L"Local\\vexlar-settings-" + std::to_wstring(std::hash<std::wstring>{}(key));
  HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
  if (mutex == nullptr) return;
  const DWORD waited = ::WaitForSingleObject(mutex, static_cast<DWORD>(patience.count()));
  // WAIT_ABANDONED means that the last holder ended without releasing the mutex; ownership has
  // still passed to this thread, so it counts as locked.
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    busy_ = waited == WAIT_TIMEOUT;
    ::CloseHandle(mutex);
    return;
  }
  handle_ = reinterpret_cast<intptr_t>(mutex);
}

// A mutex belongs to the thread that waited for it, so the lock must be destroyed on the thread
// that made it.
FolderLock::~FolderLock() {
  if (handle_ == -1) return;
  HANDLE mutex = reinterpret_cast<HANDLE>(handle_);
  ::ReleaseMutex(mutex);
  ::CloseHandle(mutex);
}

bool ReplaceWholeFile(const fs::path& file, std::string_view data, const FolderLock&,
                      std::string* why) {
  fs::path temp = file;
  temp += ".tmp";
  ::DeleteFileW(temp.c_str());
  // CREATE_NEW fails if the old temporary file could not be deleted.
  HANDLE handle = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    SayLastError(why);
    return false;
  }
  bool written = true;
  while (written && !data.empty()) {
    DWORD put = 0;
    // At most 1 MiB goes out per call, and the loop moves on by what was really written: 2.5 MiB
    // takes at least three rounds.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size(), 1 << 20));
    written = ::WriteFile(handle, data.data(), chunk, &put, nullptr) && put > 0;
    data.remove_prefix(put);
  }
  // The call stands before "&& written" so that flushing and closing happen even after a failed
  // write. The handle shares nothing, so it must be closed before the move.
  written = ::FlushFileBuffers(handle) && written;
  written = ::CloseHandle(handle) && written;
  if (!written || !::MoveFileExW(temp.c_str(), file.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    SayLastError(why);
    ::DeleteFileW(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace vx::platform
