// Storage of the checked file images and the model match against them.
#include "fileimage.h"

#include <mutex>

namespace lxzepl {

namespace {

constexpr size_t kKinds = 3;

struct ImageStore {
    std::mutex mutex;
    std::shared_ptr<const FileImage> images[kKinds];
};

ImageStore &store()
{
    static ImageStore s;
    return s;
}

size_t slot(FileKind kind)
{
    return static_cast<size_t>(kind) % kKinds;
}

} // namespace

std::string FileImage::model() const
{
    const FileLayout &layout = fileLayout(kind);
    if (bytes.size() < layout.headerSize)
        return std::string();
    return fieldText(bytes.data() + layout.model, layout.modelSize);
}

std::shared_ptr<const FileImage> currentFileImage(FileKind kind)
{
    ImageStore &s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.images[slot(kind)];
}

void publishFileImage(FileKind kind, std::shared_ptr<const FileImage> image)
{
    ImageStore &s = store();
    std::shared_ptr<const FileImage> old;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        old.swap(s.images[slot(kind)]);
        s.images[slot(kind)] = std::move(image);
    }
    // old is released here, outside the lock: freeing a large firmware buffer can take a while.
}

bool isFileModelMatched(FileKind kind, const char *secondModel)
{
    if (secondModel == nullptr || secondModel[0] == '\0')
        return true;
    const std::shared_ptr<const FileImage> image = currentFileImage(kind);
    return image && image->model() == secondModel;
}

} // namespace lxzepl
