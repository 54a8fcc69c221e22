# Headers that game code (every src/ folder but platform/) may not include. Add an
# engine header here when it exposes a library's types or the engine's plumbing; the
# boundary check (ctest GameBoundary) then proves it is out of the game's reach.

# The libraries behind the engine (only their entry headers: the rest of each lives
# in a folder the game target does not have on its path).
set(TF_LIBRARY_HEADERS
  SDL.h SDL2/SDL.h
  GLES2/gl2.h GLES2/gl2ext.h GLES3/gl3.h GLES3/gl31.h GLES3/gl32.h GL/gl.h EGL/egl.h
  btBulletDynamicsCommon.h btBulletCollisionCommon.h
  AL/al.h AL/alc.h AL/alext.h AL/efx.h
  sqlite3.h
  curl/curl.h
  fontconfig/fontconfig.h
  spdlog/spdlog.h)

# The engine's internals.
set(TF_ENGINE_INTERNAL_HEADERS
  platform/core/Page.h
  platform/browser/Probe.h
  platform/core/SdlEvents.h
  platform/input/LiveInput.h
  platform/physics/PhysicsInternal.h
  platform/render/FrameData.h
  platform/render/GlDevice.h
  platform/render/GlProgram.h
  platform/render/GlShaders.h
  platform/render/GlTexture.h
  platform/render/GpuMemory.h
  platform/render/GpuRelease.h
  platform/render/RenderBackend.h
  platform/ui/FontDiscovery.h
  platform/ui/FontLayout.h
  platform/ui/UIRenderer.h
  platform/web/CurlLibrary.h)
