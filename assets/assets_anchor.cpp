// The assets library is its resources; this file only gives the library a translation unit.
namespace panyon {
int assetsLibraryAnchor = 0;
}  // namespace panyon
