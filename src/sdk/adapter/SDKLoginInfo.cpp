/*
 * Builds a valid login record by moving in the four given texts and stamping it with the
 * application's version and identifier as they read at that moment.
 */
#include "sdk/adapter/SDKLoginInfo.h"

#include "platform/engine/services/app/Application.h"

#include <utility>

namespace Framework::Extensions {

SDKLoginInfo::SDKLoginInfo(std::string userId, std::string picUrl, std::string authorCode, std::string userName)
    : Valid(true),
      UserId(std::move(userId)),
      PicUrl(std::move(picUrl)),
      AuthorCode(std::move(authorCode)),
      UserName(std::move(userName)),
      AppVersion(Engine::Application::Version()),
      BundleId(Engine::Application::Identifier()) {}

}  // namespace Framework::Extensions
