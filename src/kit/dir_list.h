#pragma once
// The directory pick list: the entries matching a mask and an attribute
// mask, files first and then directories (".." for the parent last), each
// sorted by name. Choosing a directory enters it; choosing a file returns
// its full name.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/pick_list.h"

namespace canvaro::platform {
class Dos;
}

namespace canvaro::kit {

class DirList {
 public:
  // Geometry, colours, frame, header and scroll bar as for a pick list
  // (itemCount, itemText and initialItem are the list's own). nullptr when
  // the kit cannot create it.
  static std::unique_ptr<DirList> Create(Kit& kit, platform::Dos& dos, const PickListConfig& config);
  ~DirList();

  // The mask (a path whose last part may hold * and ?; names are matched
  // ignoring case) and the attribute mask of the entries to offer.
  void SetMask(const std::string& mask, std::uint8_t attrMask);
  // Reads the directory into the list (the caller may show a wait box
  // meanwhile). Returns false when the directory cannot be read (the list
  // then says so). Until SetMask it lists the current directory.
  bool Read();
  std::size_t EntryCount() const;

  // Runs the list. Choosing a directory enters it and reads it. Returns the
  // full name of the chosen file (up to 255 characters; a longer one is
  // refused with a beep), or an empty string for Esc or when nothing
  // matches (the list then says so inside it).
  std::string Run();

  PickList& list() { return *list_; }

 private:
  struct Entry {
    std::string name;
    bool directory = false;
  };
  DirList(Kit& kit, platform::Dos& dos, std::unique_ptr<PickList> list);
  std::string ItemText(int item) const;  // the name, a directory's with "/"
  void Enter(const std::string& name);   // a directory of the list

  Kit& kit_;
  platform::Dos& dos_;
  std::unique_ptr<PickList> list_;
  std::string directory_;  // with a trailing "/"
  std::string pattern_;    // the name part of the mask
  std::uint8_t attrMask_ = 0x3F;
  std::vector<Entry> entries_;
};

}  // namespace canvaro::kit
